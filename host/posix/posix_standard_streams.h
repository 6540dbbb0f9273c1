#pragma once

namespace kromatik {

// Puts /dev/null on any of descriptors 0, 1 and 2 that is closed, so that
// nothing opened later takes their place: a closed input reads as empty,
// a closed output swallows what is written. Call before anything opens a
// descriptor. Returns which were closed: bit 1 << fd.
unsigned openClosedStandardStreams();

}  // namespace kromatik
