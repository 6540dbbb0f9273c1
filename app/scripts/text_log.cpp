#include "app/scripts/text_log.h"

#include "app/scripts/batch_text.h"
#include "core/char_width.h"
#include "core/swatch_colour.h"
#include "app/scripts/shell_quote.h"

namespace kromatik {

namespace {

constexpr std::string_view kArrow = " -> ", kDryRun = "  (dry run: not written)", kAlready = "  (already as it was)",
                           kFileOpen = "  (file ";

// Takes the suffix off where the line ends with it.
bool takeSuffix(std::string_view& line, std::string_view suffix) {
  if (!line.ends_with(suffix)) return false;
  line.remove_suffix(suffix.size());
  return true;
}

}  // namespace

std::size_t textNameWidth(std::string_view name, Charset charset) { return displayWidth(shellQuoted(name, charset)); }

std::string textNameColumn(std::string_view name, std::size_t width, Charset charset) {
  std::string shown = shellQuoted(name, charset);
  const std::size_t used = displayWidth(shown);
  if (used < width) shown.append(width - used, ' ');
  return shown;
}

std::string textColour(const RgbTriple& colour, ColourDepth swatches) {
  std::string text = hexColour(colour);
  if (swatches == ColourDepth::kNone) return text;
  text += ' ';
  appendBackground(text, colour.packed() & 0xFFFFFF, swatches);
  return text + "  \x1b[49m";  // two cells of the colour, then the terminal's own background
}

std::string textApplyLine(const ApplyLine& line, std::size_t width, ColourDepth swatches, Charset charset) {
  const auto pair = [&](const ColourPair& p) {
    return textColour(p.primary, swatches) + "/" + textColour(p.secondary, swatches);
  };
  std::string text = textNameColumn(line.file, width, charset) + "  " + pair(line.before) + std::string(kArrow) + pair(line.after);
  if (line.already) return text + std::string(kAlready);
  if (!line.written) return text + std::string(kDryRun);
  // Which file it was, for a restore to check; a line for a terminal's eyes goes without.
  if (line.identity && swatches == ColourDepth::kNone) text += std::string(kFileOpen) + identityText(*line.identity) + ")";
  return text;
}

LogLine readTextApplyLine(std::string_view line, std::string& name) {
  LogChange change;
  if (!takeShellQuoted(line, change.file, name)) return refusedLine("not a line of --apply");
  if (takeSuffix(line, kDryRun)) {
    change.written = false;
  } else if (takeSuffix(line, kAlready)) {
    change.written = false;
    change.already = true;
  } else if (line.ends_with(")")) {
    // Back over the identity's digits and colon to what opens it.
    std::size_t digits = line.size() - 1;
    while (digits > 0 && ((line[digits - 1] >= '0' && line[digits - 1] <= '9') || line[digits - 1] == ':')) --digits;
    if (digits < kFileOpen.size() || line.substr(digits - kFileOpen.size(), kFileOpen.size()) != kFileOpen)
      return refusedLine("not a line of --apply");
    const std::size_t open = digits - kFileOpen.size();
    if (!readIdentity(line.substr(digits, line.size() - 1 - digits), change.identity.emplace()))
      return refusedLine("not a line of --apply");
    line = line.substr(0, open);
  }
  const std::size_t colours = line.find_first_not_of(' ');
  // At least the two blanks after the column, then the colours and nothing more.
  if (colours == std::string_view::npos || colours < 2 || line.size() != colours + 15 + kArrow.size() + 15 ||
      line.substr(colours + 15, kArrow.size()) != kArrow || !readColourPair(line.substr(colours, 15), change.before) ||
      !readColourPair(line.substr(colours + 15 + kArrow.size()), change.after))
    return refusedLine("not a line of --apply");
  return checkedChange(change);
}

}  // namespace kromatik
