// What builds the program from its parts: the platform's host, the
// services over it, and the screen flow over those.
#pragma once

#include "host/platform.h"

namespace kromatik {

// Builds the program on the real host and runs it; returns the exit status,
// or ends the process by the signal that ended the program.
int runProgram(ProgramArguments given);

}  // namespace kromatik
