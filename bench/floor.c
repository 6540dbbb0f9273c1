/* The floor: a trivial program that does what the program must before its
   first screen shows, and nothing else: sets the terminal raw as the
   program does, writes the bytes the benchmark gives it (the program's own
   first screen, byte for byte) in one write, and waits for a key. */
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "floor_terminal.h"

int main(void) {
  const char* screen = getenv("FLOOR_SCREEN");
  char key;
  if (screen == NULL) return 1;
  floor_raw_mode();
  if (write(1, screen, strlen(screen)) < 0) return 1;
  return read(0, &key, 1) < 0;
}
