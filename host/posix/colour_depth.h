// The colours a terminal shows for swatches, as its environment and its
// entry declare them: 24-bit by COLORTERM, 256 by its TERM name, none under
// NO_COLOR or where its terminfo entry has no colours.
#pragma once

#include "core/terminal_traits.h"

namespace kromatik {

// Whether COLORTERM says the terminal shows 24-bit colour.
bool fullColourDeclared();
// By the environment alone.
ColourDepth declaredColours(const char* term);
// Also as the entry of term says: none where it has fewer than 8 colours.
ColourDepth terminalColours(const char* term);

}  // namespace kromatik
