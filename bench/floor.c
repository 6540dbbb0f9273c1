/* The floor: a trivial program that writes the bytes the benchmark gives
   it (the program's own first screen, byte for byte) and waits for a key,
   to compare start-up against. */
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(void) {
  const char* screen = getenv("FLOOR_SCREEN");
  char key;
  if (screen == NULL || write(1, screen, strlen(screen)) < 0) return 1;
  return read(0, &key, 1) < 0;
}
