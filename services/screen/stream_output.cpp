/*
 * Gathers text in pending_ until a flush writes it in one piece, and counts the column itself,
 * since no screen model keeps it here.
 */
#include "services/screen/stream_output.h"

#include <algorithm>

#include "core/glyphs.h"
#include "core/screen_model.h"

namespace kromatik {

void StreamOutput::item(std::string_view text) {
  if (ScreenModel::startsNewLine(column_, text.size())) lineEnd();
  chars(text);
}

void StreamOutput::lineEnd() {
  pending_ += "\r\n";
  column_ = 1;
}

void StreamOutput::direct(std::string_view text) {
  splitAtLineEnds(text, [this](std::string_view run) { chars(run); }, [this] { lineEnd(); });
  flush();
}

void StreamOutput::chars(std::string_view text) {
  appendSafeText(pending_, text, utf8_);
  // Counts the characters given, not the bytes appended: five from column 1 give 6.
  column_ = std::min(column_ + static_cast<int>(text.size()), kMostColumn);
}

void StreamOutput::flush() {
  if (pending_.empty()) return;
  stream_.writeStream(pending_);
  pending_.clear();
}

}  // namespace kromatik
