// Signal handlers that only raise a flag and wake the waiting main line
// through a self-pipe. Fatal signals restore the terminal and re-raise.
#pragma once

#include <termios.h>

namespace kromatik {

// Before the terminal is set raw: the handlers of the signals that end the
// program (a break, a terminate, a hang-up, a quit) and of its own faults;
// every other signal it handles is held until installHeldSignalHandlers.
// Until openSignalWake a signal only raises its flag.
void installSignalHandlers();
// Opens the self-pipe through which a signal ends a wait: at the first
// wait, as the first screen does not need it. A signal that came before
// ends that wait at once.
void openSignalWake();
// The held ones, once the first screen is out: a resize, a stop and a
// continue; a closed reader, the file-size limit and output from the
// background ignored; the other signals whose default ends the process
// (the user's, the timers', the real-time ones), some forty calls.
// Unblocks them all, so that one held meanwhile is taken now.
void installHeldSignalHandlers();
// For the scripts' command line instead: an interrupt, a terminate or a
// hang-up only notes that it came (a batch stops between two files; one
// the parent had ignored stays ignored); a closed reader and the file-size
// limit fail the write instead of ending the process. The self-pipe wakes
// a wait for input or output when one of those comes.
void installBatchSignals();
// Whether one of those came.
bool stopSignalCame();
// The read end of the self-pipe: readable when a signal came; -1 before
// it is opened, which poll passes over.
int signalWakeFd();
// Empties the self-pipe; for the wait that saw it readable, before it takes
// the flags.
void drainSignalWake();
// The HostEvent bits since the last call.
unsigned popRaisedSignals();
// Whether the program was continued since the last call after a stop it
// did not ask for itself (SIGSTOP, then the shell's fg).
bool popContinued();
// Whether the program is ending (hang-up, terminate, or markEnding), or a
// break came that the main line has not taken yet: output then gives up
// instead of blocking.
bool endingSignalCame();
// The program ends now (a break it acts on): output gives up from here on.
void markEnding();
// Ends the process by the terminating signal that came, if one did.
void endAsSignalled();
// Sleeps the whole time, however many signals come meanwhile.
void sleepWhole(int ms);
// What a fatal signal restores: the settings of fd and these bytes.
void setEmergencyRestore(int fd, const termios* settings, const char* bytes);
// From here on the restore writes its bytes through a non-blocking
// description of the terminal of its own, where fd is on the controlling
// terminal; opened now for the restore in force. Called once the first
// screen is out: until then the restore writes to fd, as bounded.
void openEmergencyDescription();

}  // namespace kromatik
