// Signal handlers that only raise a flag and wake the waiting main line
// through a self-pipe. Fatal signals restore the terminal and re-raise.
#pragma once

#include <termios.h>

namespace kromatik {

void installSignalHandlers();
// The read end of the self-pipe: readable when a signal came.
int signalWakeFd();
// The HostEvent bits since the last call; empties the pipe.
unsigned takeRaisedSignals();
// Whether a signal came that ends the program (break, hang-up, terminate):
// from then on output gives up instead of blocking.
bool endingSignalCame();
// Ends the process by the terminating signal that came, if one did.
void endAsSignalled();
// What a fatal signal restores: the settings of fd and these bytes.
void setEmergencyRestore(int fd, const termios* settings, const char* bytes);

}  // namespace kromatik
