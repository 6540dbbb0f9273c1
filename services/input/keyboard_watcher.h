// Sees every key press before it reaches the keyboard buffer, and the
// signals that stand for keys: it catches break, pause and printer echo as
// request flags, which checkBreak takes, and consumes the keys a pause eats.
#pragma once

#include <utility>

#include "core/key.h"

namespace kromatik {

// What was asked for since checkBreak last looked. A request made twice
// before a look counts once.
struct Requests {
  bool echo = false;
  bool pause = false;
  bool breakKey = false;
  bool hangup = false;
  bool resize = false;
  bool stop = false;
  bool any() const { return echo || pause || breakKey || hangup || resize || stop; }
};

class KeyboardWatcher {
 public:
  // Whether the key goes on to the keyboard buffer, as it is left. Asked
  // of every key of a paste: the usual answer inline.
  bool see(Key& key) { return passes(key) || seeOther(key); }
  // A key that see would let through unchanged, asking nothing.
  bool passes(const Key& key) const {
    return !paused_ && (key.kind == Key::Kind::kChar || key.kind == Key::Kind::kExtended);
  }
  // HostEvent bits.
  void event(unsigned events);
  void hangup() { requests_.hangup = true; }

  bool pending() const { return requests_.any(); }
  Requests popRequests();
  bool paused() const { return paused_; }
  void setPaused(bool paused) { paused_ = paused; }

 private:
  bool seeOther(Key& key);

  Requests requests_;
  bool paused_ = false;
};

}  // namespace kromatik
