#include "services/keyboard.h"

#include <chrono>
#include <vector>

namespace kromatik {

namespace {
// Beyond this many waiting keys the rest stays in the terminal's own buffer
// until they are taken: nothing typed ahead is lost.
constexpr std::size_t kBufferLimit = 256;
}

Keyboard::Keyboard(HostTerminal& host)
    : host_(host), decoder_(host.traits().utf8), redirected_(!host.inputIsConsole()) {}

void Keyboard::read(int timeoutMs) {
  if (ended_) return;
  if (!watcher_.paused() && keys_.size() >= kBufferLimit) {
    takeSignals();
    return;
  }
  std::uint8_t bytes[256];
  int count = 0;
  const InputEvent event = host_.readInput(bytes, sizeof bytes, count, timeoutMs);
  takeSignals();
  if (event == InputEvent::kEnd) {
    ended_ = true;
    watcher_.hangup();  // the terminal has gone
    return;
  }
  std::vector<Key> decoded;
  for (int i = 0; i < count; ++i) decoder_.feed(bytes[i], decoded);
  // A sequence cut short waits briefly for its rest; a lone ESC that nothing
  // follows is the Esc key.
  while (decoder_.holding()) {
    if (host_.readInput(bytes, sizeof bytes, count, kEscapeWaitMs) != InputEvent::kBytes) {
      decoder_.expire(decoded);
      break;
    }
    for (int i = 0; i < count; ++i) decoder_.feed(bytes[i], decoded);
  }
  for (const Key& key : decoded)
    if (std::optional<Key> kept = watcher_.see(key)) keys_.push_back(*kept);
}

void Keyboard::waitForInput() {
  // While paused only new key presses count: keys already waiting stay for later.
  if ((!watcher_.paused() && !keys_.empty()) || watcher_.pending() || ended_) return;
  read(-1);
}

std::optional<Key> Keyboard::take() {
  pump();
  if (keys_.empty()) return std::nullopt;
  Key key = keys_.front();
  keys_.pop_front();
  return key;
}

const Key* Keyboard::peek() {
  pump();
  return keys_.empty() ? nullptr : &keys_.front();
}

bool Keyboard::keyWaiting() {
  pump();
  return !keys_.empty();
}

void Keyboard::discard() {
  pump();
  keys_.clear();
  host_.discardInput();
}

std::optional<std::uint8_t> Keyboard::readByte() {
  if (ended_) return std::nullopt;
  std::uint8_t byte = 0;
  int count = 0;
  const InputEvent event = host_.readInput(&byte, 1, count, -1);
  takeSignals();
  if (event == InputEvent::kEnd) ended_ = true;
  if (event != InputEvent::kBytes) return std::nullopt;
  followsReturn_ = lastWasReturn_;
  lastWasReturn_ = byte == 13;
  return byte;
}

Requests Keyboard::takeRequests() {
  // One look at the terminal covers a burst of steps that come one right
  // after the other; a signal is seen at every check, at no cost.
  const auto now = std::chrono::steady_clock::now();
  if (!redirected_ && now - lastLook_ >= kBurst) {
    lastLook_ = now;
    pump();
  } else {
    takeSignals();
  }
  return watcher_.take();
}

}  // namespace kromatik
