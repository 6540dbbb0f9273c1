#include "host/vt/vt_keyboard.h"

#include <algorithm>

namespace kromatik {

InputEvent VtKeyboard::readKeys(std::vector<Key>& keys, int timeoutMs) {
  std::uint8_t bytes[4096];  // a pseudo-terminal hands over up to this much of a paste at once
  int count = 0;
  const InputEvent event = source_.readBytes(bytes, sizeof bytes, count, timeoutMs);
  if (event != InputEvent::kInput) return event;
  decoder_.feed(bytes, static_cast<std::size_t>(count), keys);
  // A sequence cut short waits for its rest, afresh after every byte that
  // comes; a lone ESC that nothing follows is the Esc key.
  const auto waitFromNow = [&] { return std::max(source_.nowMs() + kEscapeWaitMs, answersUntilMs_); };
  long long deadline = waitFromNow();
  while (decoder_.holding()) {
    const long long left = deadline - source_.nowMs();
    const InputEvent more = left > 0 ? source_.readBytes(bytes, sizeof bytes, count, static_cast<int>(left))
                                     : InputEvent::kNothing;
    if (more == InputEvent::kInput) {
      decoder_.feed(bytes, static_cast<std::size_t>(count), keys);
      deadline = waitFromNow();
    } else if (more == InputEvent::kEnd || source_.nowMs() >= deadline) {
      decoder_.expire(keys);
    }
  }
  for (TerminalReply& reply : decoder_.popReplies()) replies_.push_back(std::move(reply));
  return InputEvent::kInput;
}

std::optional<CursorPosition> VtKeyboard::awaitPosition(int timeoutMs, std::vector<Key>& typed) {
  decoder_.awaitPosition();
  const long long deadline = source_.nowMs() + timeoutMs;
  for (;;) {
    for (auto it = replies_.begin(); it != replies_.end(); ++it) {
      if (it->kind != TerminalReply::Kind::kCursorPosition) continue;
      const CursorPosition at{it->row, it->column};
      replies_.erase(it);
      return at;
    }
    const long long left = deadline - source_.nowMs();
    if (left <= 0 || readKeys(typed, static_cast<int>(left)) == InputEvent::kEnd) return std::nullopt;
  }
}

}  // namespace kromatik
