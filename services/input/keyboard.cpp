#include "services/input/keyboard.h"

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
  for (Key& key : read_)
    if (watcher_.see(key)) keys_.push_back(key);
}

void Keyboard::waitForInput() {
  // While paused only new key presses count: keys already waiting stay for later.
  if ((!watcher_.paused() && !keys_.empty()) || watcher_.pending() || ended_) return;
  read(-1);
}

// A request that came in with the keys (a pause typed ahead of them, say)
// is acted on before any of them is handed out.
std::optional<Key> Keyboard::popKey() {
  pump();
  if (keys_.empty() || watcher_.pending()) return std::nullopt;
  Key key = keys_.front();
  keys_.pop_front();
  return key;
}

std::size_t Keyboard::popRun(std::string& codes, std::size_t most, bool (*takes)(const Key&)) {
  std::size_t count = 0;
  for (pump(); count < most && !keys_.empty() && !watcher_.pending() && takes(keys_.front()); ++count) {
    codes += static_cast<char>(keys_.front().code);
    keys_.pop_front();
    pump();
  }
  return count;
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
