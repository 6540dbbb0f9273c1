/* The floor: a trivial static program that shows a screen and waits for a
   key, to compare start-up against. */
#include <unistd.h>

static const char screen[] =
    "\x1b[H\x1b[2JTurboLane Pocarro Driver Color Utility v1.0\r\n"
    "Writes one of twelve colour schemes into a 96-byte TurboLane driver file.\r\n\r\n"
    "Enter short filename of driver file including .DRV extension, type QUIT to exit.\r\n"
    "? ";

int main(void) {
  char key;
  if (write(1, screen, sizeof screen - 1) < 0) return 1;
  return read(0, &key, 1) < 0;
}
