#include "host/vt/vt_keyboard.h"

namespace kromatik {

InputEvent VtKeyboard::readKeys(std::vector<Key>& keys, int timeoutMs) {
  std::uint8_t bytes[256];
  int count = 0;
  const InputEvent event = source_.readBytes(bytes, sizeof bytes, count, timeoutMs);
  if (event != InputEvent::kInput) return event;
  for (int i = 0; i < count; ++i) decoder_.feed(bytes[i], keys);
  // A sequence cut short waits for its rest, afresh after every byte that
  // comes; a lone ESC that nothing follows is the Esc key.
  long long deadline = source_.nowMs() + kEscapeWaitMs;
  while (decoder_.holding()) {
    const long long left = deadline - source_.nowMs();
    const InputEvent more = left > 0 ? source_.readBytes(bytes, sizeof bytes, count, static_cast<int>(left))
                                     : InputEvent::kNothing;
    if (more == InputEvent::kInput) {
      for (int i = 0; i < count; ++i) decoder_.feed(bytes[i], keys);
      deadline = source_.nowMs() + kEscapeWaitMs;
    } else if (more == InputEvent::kEnd || source_.nowMs() >= deadline) {
      decoder_.expire(keys);
    }
  }
  return InputEvent::kInput;
}

}  // namespace kromatik
