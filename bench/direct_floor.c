/* The direct run's floor: what the program must do before its menu shows,
   done by a trivial program. It reads $TERM's terminfo entry (built with
   FLOOR_TERMINFO), does the program's file work (floor_file_work.h), sets
   the terminal raw, writes the bytes the benchmark gives it (the program's
   own menu) in one write, and waits for a key. */
#define _GNU_SOURCE
#include <stdlib.h>

#include "floor_file_work.h"
#include "floor_terminal.h"
#ifdef FLOOR_TERMINFO
#include "floor_terminfo.h"
#endif

int main(int argc, char** argv) {
  const char* screen = getenv("FLOOR_SCREEN");
  char key;
  if (screen == NULL || argc < 2) return 1;
#ifdef FLOOR_TERMINFO
  struct floor_entry entry;
  floor_keep_entry(floor_read_terminfo(&entry), &entry);
#endif
  if (floor_file_work(argv[1]) != 0) return 1;
  floor_raw_mode();
  if (write(1, screen, strlen(screen)) < 0) return 1;
  return read(0, &key, 1) < 0;
}
