// Sees every key press before it reaches the keyboard buffer, and the
// signals that stand for keys: it catches break, pause and printer echo as
// request flags, which checkBreak takes, and consumes the keys a pause eats.
#pragma once

#include <optional>
#include <utility>

#include "services/key.h"

namespace kromatik {

// What was asked for since checkBreak last looked. A request made twice
// before a look counts once.
struct Requests {
  bool echo = false;
  bool pause = false;
  bool brk = false;
  bool hangup = false;
  bool resize = false;
  bool stop = false;
  int cursorStyle = -1;  // the terminal told its cursor style
  bool any() const { return echo || pause || brk || hangup || resize || stop || cursorStyle >= 0; }
};

class KeyboardWatcher {
 public:
  // The key that goes on to the keyboard buffer, if any.
  std::optional<Key> see(const Key& key);
  // HostSignal bits.
  void signal(unsigned signals);
  void hangup() { requests_.hangup = true; }

  bool pending() const { return requests_.any(); }
  Requests take();
  // The cursor style the terminal told, leaving the other requests waiting.
  int takeCursorStyle() { return std::exchange(requests_.cursorStyle, -1); }
  bool paused() const { return paused_; }
  void setPaused(bool paused) { paused_ = paused; }

 private:
  Requests requests_;
  bool paused_ = false;
};

}  // namespace kromatik
