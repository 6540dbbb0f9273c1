/* What every floor does before its screen, as the program must: sets the
   terminal raw (no echo, no output processing). Without raw mode the
   terminal would echo the emulator's answers to the screen's questions as
   output, after the screen, and the floor would seem to end later than it
   does. */
#include <termios.h>

static void floor_raw_mode(void) {
  struct termios raw;
  if (tcgetattr(0, &raw) != 0) return;
  raw.c_lflag &= ~(tcflag_t)(ECHO | ICANON | ISIG | IEXTEN);
  raw.c_iflag &= ~(tcflag_t)(ICRNL | IXON);
  raw.c_oflag &= ~(tcflag_t)OPOST;
  tcsetattr(0, TCSANOW, &raw);
}
