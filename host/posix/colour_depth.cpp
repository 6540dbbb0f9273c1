/*
 * Settles swatch colours from the environment first, then lets the terminal's description lower
 * the answer to none, never raise it.
 */
#include "host/posix/colour_depth.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#include "host/posix/terminal_description.h"

namespace kromatik {

bool fullColourDeclared() {
  const char* colorterm = std::getenv("COLORTERM");
  return colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
}

ColourDepth declaredColours(const char* term) {
  // A non-empty NO_COLOR beats even COLORTERM; set but empty, it counts as unset.
  if (const char* noColour = std::getenv("NO_COLOR"); noColour && *noColour) return ColourDepth::kNone;
  if (fullColourDeclared()) return ColourDepth::kTrue;
  if (term && std::strstr(term, "256color")) return ColourDepth::k256;
  return ColourDepth::kNone;
}

ColourDepth terminalColours(const char* term) {
  const ColourDepth declared = declaredColours(term);
  if (declared == ColourDepth::kNone) return declared;
  const std::optional<TerminalDescription> description = describeTerminal(term);
  // Without a description the declared depth stands; one with fewer than 8 colours overrules even
  // a declared 24-bit depth.
  return description && description->colours < 8 ? ColourDepth::kNone : declared;
}

}  // namespace kromatik
