// The keyboard: keys read from the terminal, passed through the
// watcher that catches break, pause and printer echo, and kept in a buffer
// until pollKey or the line editor takes them. With standard input
// redirected it hands out the input's bytes one at a time instead.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/host_terminal.h"
#include "core/key.h"
#include "services/input/keyboard_watcher.h"

namespace kromatik {

class Keyboard {
 public:
  // The keys, and the events that end a wait for them.
  Keyboard(TerminalKeys& keys, TerminalEvents& events);
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  bool redirected() const { return redirected_; }

  // A look at the terminal once the keys read so far are used up: a burst
  // (a paste) is read in chunks, not a look a key. Events are seen always.
  void pump() {
    if (keys_.empty()) read(0);
  }
  // Blocks until a key, a signal or the end of a lone ESC's wait; at once
  // when a key or a request is already waiting (while paused: a request).
  void waitForInput();
  // The oldest waiting key (console input); none while a request waits to
  // be taken, so that it acts before the keys that came with it. Asked at
  // every key: inline, so that the optional stays in registers.
  std::optional<Key> popKey() {
    pump();
    if (keys_.empty() || watcher_.pending()) return std::nullopt;
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
  }
  // The keys waiting in a row that takes accepts, appended to codes as
  // their character codes, up to most: a burst handed out at once. None
  // while a request is pending.
  template <typename Takes>
  std::size_t popRun(std::string& codes, std::size_t most, Takes takes) {
    // All that waits at once; a look at the terminal only when it ran out.
    std::size_t count = 0;
    for (pump(); count < most && !keys_.empty() && !watcher_.pending(); pump()) {
      count += keys_.takeRun(codes, most - count, takes);
      if (!keys_.empty()) break;  // a key it does not take, or most taken
    }
    return count;
  }
  // Keys read are waiting to be taken, and no request with them.
  bool keysReady() const { return !keys_.empty() && !watcher_.pending(); }
  // Drops every waiting key.
  void discard();

  // Redirected input: the next byte, waiting for it. Nothing when a signal
  // interrupted the wait; `ended` once the input is at its end.
  std::optional<std::uint8_t> readByte();
  bool ended() const { return ended_; }
  // Whether the byte before the last one readByte gave was a carriage return.
  bool followsReturn() const { return followsReturn_; }

  Requests popRequests();
  // The paused state: the watcher owns it, since it reads it on every key.
  bool paused() const { return watcher_.paused(); }
  void setPaused(bool paused) { watcher_.setPaused(paused); }

 private:
  void read(int timeoutMs);
  void popEvents() {
    if (const unsigned events = events_.popEvents()) watcher_.event(events);
  }

  static constexpr std::chrono::milliseconds kBurst{10};

  // The waiting keys, oldest first: read from the front and emptied whole
  // once all are taken, so a paste costs no allocation a key.
  class KeyQueue {
   public:
    bool empty() const { return next_ == keys_.size(); }
    std::size_t size() const { return keys_.size() - next_; }
    const Key& front() const { return keys_[next_]; }
    void pop_front() {
      if (++next_ == keys_.size()) clear();
    }
    void push_back(const Key& key) { keys_.push_back(key); }
    // Takes in the keys of a read, which is left empty; into an empty queue
    // by a swap, not a copy.
    void append(std::vector<Key>& keys) {
      if (empty()) {
        clear();
        keys_.swap(keys);
      } else {
        keys_.insert(keys_.end(), keys.begin(), keys.end());
      }
      keys.clear();
    }
    // The keys from the front that takes accepts, up to most, appended to
    // codes as their character codes and taken out: how many.
    template <typename Takes>
    std::size_t takeRun(std::string& codes, std::size_t most, Takes takes) {
      const std::size_t last = next_ + std::min(most, size());
      std::size_t end = next_;
      while (end < last && takes(keys_[end])) ++end;
      const std::size_t taken = end - next_;
      char run[64];  // in pieces: a resize would clear what is then written over
      for (std::size_t done = 0; done < taken;) {
        const std::size_t piece = std::min(taken - done, sizeof run);
        for (std::size_t i = 0; i < piece; ++i) run[i] = static_cast<char>(keys_[next_ + done + i].code);
        codes.append(run, piece);
        done += piece;
      }
      next_ = end;
      if (empty()) clear();
      return taken;
    }
    void clear() {
      keys_.clear();
      next_ = 0;
    }

   private:
    std::vector<Key> keys_;
    std::size_t next_ = 0;
  };


  TerminalKeys& source_;
  TerminalEvents& events_;
  std::chrono::steady_clock::time_point lastLook_{};
  KeyQueue keys_;
  std::vector<Key> read_;  // the keys of one read, before the watcher sees them
  KeyboardWatcher watcher_;
  bool redirected_;
  bool ended_ = false;
  bool followsReturn_ = false;
  bool lastWasReturn_ = false;
};

}  // namespace kromatik
