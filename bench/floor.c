/* The floor: a trivial program that does what the program must before its
   first screen shows, and nothing else: reads $TERM's terminfo entry (built
   with FLOOR_TERMINFO; without it, the plain floor of before), sets the
   terminal raw as the program does, writes the bytes the benchmark gives
   it (the program's own first screen, byte for byte) in one write, and
   waits for a key. */
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "floor_terminal.h"
#ifdef FLOOR_TERMINFO
#include "floor_terminfo.h"
#endif

int main(void) {
  const char* screen = getenv("FLOOR_SCREEN");
  char key;
  if (screen == NULL) return 1;
#ifdef FLOOR_TERMINFO
  struct floor_entry entry;
  floor_keep_entry(floor_read_terminfo(&entry), &entry);
#endif
  floor_raw_mode();
  if (write(1, screen, strlen(screen)) < 0) return 1;
  return read(0, &key, 1) < 0;
}
