// The text format: a name column (the name as shell_quote writes it,
// padded to the column's width), then the colours. --apply's line is
//   NAME  #RRGGBB/#RRGGBB -> #RRGGBB/#RRGGBB  (file DEVICE:INODE)
// with "  (dry run: not written)" in place of the file on a dry run, and a
// restore's "  (already as it was)" for a file it found so; it is read
// back here (older lines have no file).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/scripts/batch_log.h"
#include "app/scripts/shell_quote.h"
#include "core/terminal_traits.h"

namespace kromatik {

// The columns the name takes in the name column.
std::size_t textNameWidth(std::string_view name, Charset charset = Charset::kUtf8);
// The name as the column shows it, padded to width.
std::string textNameColumn(std::string_view name, std::size_t width, Charset charset = Charset::kUtf8);

// A colour as text shows it: #RRGGBB, with a swatch of it after where the
// output shows colours.
std::string textColour(const RgbTriple& colour, ColourDepth swatches);

// The line --apply writes; with swatches beside the colours where asked
// (the line is then for a terminal, not for --restore).
std::string textApplyLine(const ApplyLine& line, std::size_t width, ColourDepth swatches = ColourDepth::kNone,
                          Charset charset = Charset::kUtf8);
// The name lies in the line, or in name where the line quotes it.
LogLine readTextApplyLine(std::string_view line, std::string& name);

}  // namespace kromatik
