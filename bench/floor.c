/* The floor: a trivial program that does what the program must before its
   first screen shows, and nothing else: sets the terminal raw as the
   program does (no echo, no output processing), writes the bytes the
   benchmark gives it (the program's own first screen, byte for byte) in one
   write, and waits for a key. Without raw mode the terminal would echo the
   emulator's answers to the screen's questions as output, after the
   screen, and the floor would seem to end later than it does. */
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

int main(void) {
  const char* screen = getenv("FLOOR_SCREEN");
  struct termios raw;
  char key;
  if (screen == NULL) return 1;
  if (tcgetattr(0, &raw) == 0) {
    raw.c_lflag &= ~(tcflag_t)(ECHO | ICANON | ISIG | IEXTEN);
    raw.c_iflag &= ~(tcflag_t)(ICRNL | IXON);
    raw.c_oflag &= ~(tcflag_t)OPOST;
    tcsetattr(0, TCSANOW, &raw);
  }
  if (write(1, screen, strlen(screen)) < 0) return 1;
  return read(0, &key, 1) < 0;
}
