/* The direct run's floor: what the program must do before its menu shows,
   done by a trivial program. It reads every folder from the root to the
   working directory (the program names each by its short name and holds
   the path limit) after reading $TERM's terminfo entry (built with
   FLOOR_TERMINFO), finds the file named on the command line there
   whatever its case, opens it by path only, reopens it for writing and
   takes both locks, checks it is still the file found, sets the terminal
   raw, writes the bytes the benchmark gives it (the program's own menu) in
   one write, and waits for a key. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include "floor_terminal.h"
#ifdef FLOOR_TERMINFO
#include "floor_terminfo.h"
#endif

/* Reads a folder through; the entry named like `wanted`, if any, goes to
   `found`. */
static int read_folder(const char* path, const char* wanted, char* found, size_t room) {
  DIR* folder = opendir(path);
  if (folder == NULL) return -1;
  for (struct dirent* entry; (entry = readdir(folder)) != NULL;)
    if (wanted != NULL && strcasecmp(entry->d_name, wanted) == 0) snprintf(found, room, "%s", entry->d_name);
  closedir(folder);
  return 0;
}

int main(int argc, char** argv) {
  const char* screen = getenv("FLOOR_SCREEN");
  char cwd[PATH_MAX], name[NAME_MAX + 1] = "", path[PATH_MAX + NAME_MAX + 2], reopen[64];
  struct stat first, second;
  struct statfs volume;
  char key;
  if (screen == NULL || argc < 2 || getcwd(cwd, sizeof cwd) == NULL) return 1;
#ifdef FLOOR_TERMINFO
  struct floor_entry entry;
  floor_keep_entry(floor_read_terminfo(&entry), &entry);
#endif
  read_folder("/", NULL, NULL, 0);
  for (char* slash = strchr(cwd + 1, '/'); slash != NULL; slash = strchr(slash + 1, '/')) {
    *slash = '\0';
    read_folder(cwd, NULL, NULL, 0);
    *slash = '/';
  }
  if (read_folder(cwd, argv[1], name, sizeof name) != 0 || name[0] == '\0') return 1;
  snprintf(path, sizeof path, "%s/%s", cwd, name);
  if (stat(path, &first) != 0 || statfs(cwd, &volume) != 0) return 1;
  const int by_path = open(path, O_RDONLY | O_CLOEXEC | O_PATH);
  if (by_path < 0 || fstat(by_path, &first) != 0) return 1;
  snprintf(reopen, sizeof reopen, "/proc/self/fd/%d", by_path);
  const int file = open(reopen, O_RDWR | O_NOCTTY | O_CLOEXEC);
  struct flock whole = {.l_type = F_WRLCK, .l_whence = SEEK_SET};
  if (file < 0 || flock(file, LOCK_EX | LOCK_NB) != 0 || fcntl(file, F_OFD_SETLK, &whole) != 0 ||
      fstat(file, &second) != 0 || second.st_ino != first.st_ino)
    return 1;
  close(by_path);
  floor_raw_mode();
  if (write(1, screen, strlen(screen)) < 0) return 1;
  return read(0, &key, 1) < 0;
}
