// The keys of a VT terminal: bytes from a source, through the decoder, with
// the wait for the rest of a sequence cut short. A lone ESC waits 30 ms for
// what may follow it, and while the terminal's answers are awaited, until
// the time they may still come (a slow link can split an answer after its
// ESC); only that wait's own time running out ends it: a read that a
// signal interrupts goes on waiting for what is left of it.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/key.h"
#include "host/host_terminal.h"
#include "host/vt/key_decoder.h"

namespace kromatik {

// Where a VT keyboard's bytes come from: the terminal, or a test's script.
class ByteSource {
 public:
  ByteSource() = default;
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;
  virtual ~ByteSource() = default;

  // Waits up to timeoutMs (-1: no limit) for bytes. kNothing when the time
  // ran out or a signal came; kEnd when the input has gone.
  virtual InputEvent readBytes(std::uint8_t* buffer, int capacity, int& count, int timeoutMs) = 0;
  // A steady clock, in milliseconds.
  virtual long long nowMs() = 0;
};

class VtKeyboard {
 public:
  static constexpr int kEscapeWaitMs = 30;

  VtKeyboard(ByteSource& source, bool utf8) : source_(source), decoder_(utf8) {}

  // The keys of what comes within timeoutMs; kNothing
  // and kEnd as the source says, with no keys.
  InputEvent readKeys(std::vector<Key>& keys, int timeoutMs);
  // The terminal's answers that came with the keys, oldest first.
  std::vector<TerminalReply> popReplies() { return std::exchange(replies_, {}); }
  // After the question was sent: the cursor's position, waiting up to
  // timeoutMs for it; keys typed meanwhile are appended to typed, other
  // replies kept for popReplies.
  std::optional<CursorPosition> awaitPosition(int timeoutMs, std::vector<Key>& typed);
  // The keys as the terminal's description gives them.
  void describe(std::vector<DescribedKey> keys) { decoder_.describe(std::move(keys)); }
  // Until this moment (nowMs's clock; 0 for none), the terminal's answers
  // may still come: a sequence cut short waits for its rest until then.
  void answersAwaitedUntil(long long ms) { answersUntilMs_ = ms; }

 private:
  ByteSource& source_;
  KeyDecoder decoder_;
  std::vector<TerminalReply> replies_;
  long long answersUntilMs_ = 0;
};

}  // namespace kromatik
