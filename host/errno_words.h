// Why a standard stream or a named file could not be read or written, in
// the program's own words (as it names a driver file's failures), for an
// errno of the C runtime: the same on every platform.
#pragma once

#include <string>

namespace kromatik {

std::string errnoWords(int error);

}  // namespace kromatik
