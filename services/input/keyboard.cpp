#include "services/input/keyboard.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace kromatik {

namespace {
// Beyond this many waiting keys the rest stays in the terminal's own buffer
// until they are taken: nothing typed ahead is lost.
constexpr std::size_t kBufferLimit = 256;
}

Keyboard::Keyboard(TerminalKeys& keys, TerminalEvents& events)
    : source_(keys), events_(events), redirected_(!keys.inputIsConsole()) {}

void Keyboard::read(int timeoutMs) {
  if (ended_) return;
  if (!watcher_.paused() && keys_.size() >= kBufferLimit) {
    popEvents();
    return;
  }
  read_.clear();
  const InputEvent event = source_.readKeys(read_, timeoutMs);
  popEvents();
  if (event == InputEvent::kEnd) {
    ended_ = true;
    watcher_.hangup();  // the terminal has gone
    return;
  }
  // A read of plain keys (a paste) goes in whole.
  if (std::all_of(read_.begin(), read_.end(), [this](const Key& key) { return watcher_.passes(key); })) {
    keys_.append(read_);
    return;
  }
  for (Key& key : read_)
    if (watcher_.see(key)) keys_.push_back(key);
}

void Keyboard::waitForInput() {
  // While paused only new key presses count: keys already waiting stay for later.
  if ((!watcher_.paused() && !keys_.empty()) || watcher_.pending() || ended_) return;
  read(-1);
}

void Keyboard::discard() {
  pump();
  keys_.clear();
  source_.discardInput();
}

std::optional<std::uint8_t> Keyboard::readByte() {
  if (ended_) return std::nullopt;
  std::uint8_t byte = 0;
  int count = 0;
  const InputEvent event = source_.readBytes(&byte, 1, count, -1);
  popEvents();
  if (event == InputEvent::kEnd) ended_ = true;
  if (event != InputEvent::kInput) return std::nullopt;
  followsReturn_ = lastWasReturn_;
  lastWasReturn_ = byte == 13;
  return byte;
}

Requests Keyboard::popRequests() {
  // One look at the terminal covers a burst of steps that come one right
  // after the other; an event is seen at every check, at no cost. While
  // keys read are still waiting there is nothing to look for: a break
  // that came with them was seen as they were read.
  if (!redirected_ && keys_.empty()) {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastLook_ >= kBurst) {
      lastLook_ = now;
      pump();
      return watcher_.popRequests();
    }
  }
  popEvents();
  return watcher_.popRequests();
}

}  // namespace kromatik
