/* The direct run's file work, as the program must do it before its menu
   shows, for a floor in C or C++: names each folder from the root to the
   working directory by its short name (where a folder's own name is one in
   capitals, nothing to do; with at most six letters, each case twin that
   would sort before it is asked for by name; otherwise its parent is read
   through), finds the file named on the command line there whatever its
   case, opens it by path only, reopens it for writing and takes both
   locks, and checks it is still the file found. */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <ctype.h>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

/* Reads a folder through; the entry named like `wanted`, if any, goes to
   `found`. */
static int floor_read_folder(const char* path, const char* wanted, char* found, size_t room) {
  DIR* folder = opendir(path);
  if (folder == NULL) return -1;
  for (struct dirent* entry; (entry = readdir(folder)) != NULL;)
    if (wanted != NULL && strcasecmp(entry->d_name, wanted) == 0) snprintf(found, room, "%s", entry->d_name);
  closedir(folder);
  return 0;
}

/* Whether a name is a short name: a base of one to eight characters, a dot
   and one to three more, of letters, digits and the marks a short name may
   hold. */
static int floor_short_name(const char* name) {
  const char* dot = strchr(name, '.');
  const size_t base = dot != NULL ? (size_t)(dot - name) : strlen(name);
  if (base == 0 || base > 8 || (dot != NULL && (strlen(dot + 1) == 0 || strlen(dot + 1) > 3 || strchr(dot + 1, '.'))))
    return 0;
  for (const char* c = name; *c != '\0'; ++c)
    if (c != dot && !isalnum((unsigned char)*c) && strchr("!#$%&'()-@^_`{}~", *c) == NULL) return 0;
  return 1;
}

/* Names the folder `name` in `parent`, at `path`. */
static void floor_name_folder(const char* parent, const char* name, const char* path) {
  size_t letters[8], count = 0;
  int capitals = 1;
  if (floor_short_name(name)) {
    for (size_t i = 0; name[i] != '\0'; ++i)
      if (isalpha((unsigned char)name[i])) {
        if (count < 8) letters[count] = i;
        ++count;
        capitals = capitals && isupper((unsigned char)name[i]);
      }
    if (capitals) return;
    if (count <= 6) {
      char twin[PATH_MAX];
      struct stat info;
      const size_t at = strlen(path) - strlen(name);
      snprintf(twin, sizeof twin, "%s", path);
      for (unsigned spelling = 0; spelling < 1u << count; ++spelling) {
        for (size_t bit = 0; bit < count; ++bit) {
          char* c = twin + at + letters[bit];
          *c = (char)((spelling >> bit & 1) ? toupper((unsigned char)*c) : tolower((unsigned char)*c));
        }
        if (strcmp(twin + at, name) < 0 && lstat(twin, &info) == 0) break;
      }
      return;
    }
  }
  floor_read_folder(parent, NULL, NULL, 0);
}

/* 0 where the file was found, opened, locked and checked. */
static int floor_file_work(const char* wanted) {
  char cwd[PATH_MAX], name[NAME_MAX + 1] = "", path[PATH_MAX + NAME_MAX + 2], reopen[64];
  struct stat first, second;
  struct statfs volume;
  if (getcwd(cwd, sizeof cwd) == NULL) return -1;
  char parent[PATH_MAX] = "/";
  for (const char* start = cwd + 1; *start != '\0';) {
    const char* slash = strchr(start, '/');
    const int length = slash != NULL ? (int)(slash - start) : (int)strlen(start);
    char folder[NAME_MAX + 1], at[PATH_MAX];
    snprintf(folder, sizeof folder, "%.*s", length, start);
    snprintf(at, sizeof at, "%.*s", (int)(start - cwd) + length, cwd);
    floor_name_folder(parent, folder, at);
    snprintf(parent, sizeof parent, "%s", at);
    if (slash == NULL) break;
    start = slash + 1;
  }
  if (floor_read_folder(cwd, wanted, name, sizeof name) != 0 || name[0] == '\0') return -1;
  snprintf(path, sizeof path, "%s/%s", cwd, name);
  if (stat(path, &first) != 0 || statfs(cwd, &volume) != 0) return -1;
  const int by_path = open(path, O_RDONLY | O_CLOEXEC | O_PATH);
  if (by_path < 0 || fstat(by_path, &first) != 0) return -1;
  snprintf(reopen, sizeof reopen, "/proc/self/fd/%d", by_path);
  const int file = open(reopen, O_RDWR | O_NOCTTY | O_CLOEXEC);
  struct flock whole;
  memset(&whole, 0, sizeof whole);
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (file < 0 || flock(file, LOCK_EX | LOCK_NB) != 0 || fcntl(file, F_OFD_SETLK, &whole) != 0 ||
      fstat(file, &second) != 0 || second.st_ino != first.st_ino)
    return -1;
  close(by_path);
  return 0;
}
