#include "host/vt/key_decoder.h"

#include <cctype>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "core/ascii.h"
#include "core/glyphs.h"
#include "core/pc_keys.h"

namespace kromatik {

namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::size_t kLongestSequence = 32;

// The PC key of a function key or a cursor key as a terminal sends it.
std::optional<Key> functionKey(int n, int mods) {
  return pcKeyOf({NeutralKey::Kind::kFunction, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(mods)});
}
std::optional<Key> navigationKey(std::uint8_t plain, int mods) {
  return pcKeyOf({NeutralKey::Kind::kCursor, plain, static_cast<std::uint8_t>(mods)});
}
std::optional<Key> altKey(std::uint8_t byte) { return pcKeyOf({NeutralKey::Kind::kCharacter, byte, kAlt}); }

std::optional<std::uint8_t> letterKey(char final) {
  switch (final) {
    case 'A': return scan::kUp;
    case 'B': return scan::kDown;
    case 'C': return scan::kRight;
    case 'D': return scan::kLeft;
    case 'H': return scan::kHome;
    case 'F': return scan::kEnd;
    default: return std::nullopt;
  }
}

// The key of ESC [ n ~ (rxvt: ESC [ n ^ and ESC [ n $).
std::optional<Key> tildeKey(int n, int mods) {
  switch (n) {
    case 1: case 7: return navigationKey(scan::kHome, mods);
    case 4: case 8: return navigationKey(scan::kEnd, mods);
    case 2: return navigationKey(scan::kInsert, mods);
    case 3: return navigationKey(scan::kDelete, mods);
    case 5: return navigationKey(scan::kPageUp, mods);
    case 6: return navigationKey(scan::kPageDown, mods);
    case 11: case 12: case 13: case 14: case 15: return functionKey(n - 10, mods);
    case 17: case 18: case 19: case 20: case 21: return functionKey(n - 11, mods);
    case 23: case 24: return functionKey(n - 12, mods);
    default: break;
  }
  // VT220 F13 to F20: Shift with F3 to F10 on rxvt and the Linux console.
  static constexpr int kShifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 8; ++i)
    if (kShifted[i] == n) return functionKey(3 + i, kShift | mods);
  return std::nullopt;
}

void push(std::vector<Key>& keys, std::optional<Key> key) {
  if (key) keys.push_back(*key);
}

}  // namespace

void KeyDecoder::feed(std::uint8_t byte, std::vector<Key>& keys) {
  switch (state_) {
    case State::kDcsStart: dcsStart(byte, keys); break;
    case State::kDcs: dcs(byte); break;
    case State::kOsc: osc(byte, keys); break;
    case State::kGround: ground(byte, keys); break;
    case State::kEscape: escape(byte, keys); break;
    case State::kCsi: csi(byte, keys); break;
    case State::kSs3: ss3(byte, keys); break;
    case State::kLinuxFunction:
      state_ = State::kGround;
      if (byte >= 'A' && byte <= 'E') push(keys, functionKey(byte - 'A' + 1, 0));
      break;
    case State::kUtf8: utf8(byte, keys); break;
    case State::kSkipString:
      // An answer out of shape is dropped to its end (BEL, or ST: ESC and a
      // backslash, or the eighth-bit 0x9C), or until nothing more comes in
      // its wait.
      if (byte == 7 || byte == 0x9C) state_ = State::kGround;
      else if (byte == kEsc) state_ = State::kSkip;
      break;
    case State::kSkip:
      // A dropped sequence ends at its final byte, or at an ESC, which
      // starts the next key.
      if (byte == kEsc) {
        alt_ = false;
        state_ = State::kEscape;
      } else if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::kGround;
      }
      break;
  }
}

// A paste is mostly plain ASCII between sequences: those bytes go straight
// to keys, as ground would put them, without a dispatch a byte.
void KeyDecoder::feed(const std::uint8_t* bytes, std::size_t count, std::vector<Key>& keys) {
  const auto plain = [](std::uint8_t byte) { return byte != 0 && byte != kEsc && byte < 128; };
  for (std::size_t i = 0; i < count;) {
    if (state_ != State::kGround || !plain(bytes[i])) {
      feed(bytes[i++], keys);
      continue;
    }
    // Room for the longest run the read can hold, cut back to the run's own.
    const std::size_t at = keys.size();
    keys.resize(at + (count - i));
    Key* key = keys.data() + at;
    for (; i < count && plain(bytes[i]); ++i) *key++ = Key::character(bytes[i] == 127 ? 8 : bytes[i]);
    keys.resize(static_cast<std::size_t>(key - keys.data()));
  }
}

void KeyDecoder::expire(std::vector<Key>& keys) {
  if (state_ == State::kOsc && params_.size() >= 3) {  // an answer, from "12;" on: never keys
    params_.clear();
    state_ = State::kGround;
    return;
  }
  if (state_ == State::kOsc) {
    releaseOsc(keys);
    if (holding()) expire(keys);
    return;
  }
  if (state_ == State::kEscape) {
    if (alt_) keys.push_back(Key::character(kEsc));  // Esc pressed twice
    keys.push_back(Key::character(kEsc));
  } else if ((state_ == State::kDcsStart || state_ == State::kSs3) && params_.empty()) {
    // ESC P or ESC O with nothing after it: Alt+Shift with the letter.
    if (alt_) keys.push_back(Key::character(kEsc));
    push(keys, altKey(state_ == State::kSs3 ? 'O' : 'P'));
  }
  alt_ = false;
  state_ = State::kGround;
}

void KeyDecoder::ground(std::uint8_t byte, std::vector<Key>& keys) {
  if (byte == kEsc) {
    state_ = State::kEscape;
  } else if (byte == 127) {
    keys.push_back(Key::character(8));  // the Backspace key of most terminals
  } else if (byte == 0) {
    push(keys, pcKeyOf({NeutralKey::Kind::kCharacter, '2', kCtrl}));
  } else if (byte < 128) {
    keys.push_back(Key::character(byte));
  } else if (!utf8_) {
    character(byte, keys);  // Latin-1
  } else if (byte == 0x9B || byte == 0x90 || byte == 0x9D) {
    // In UTF-8 no key sends a raw C1 byte: it is a terminal's eighth-bit
    // CSI, DCS or OSC, an answer's start as its ESC form is.
    params_.clear();
    alt_ = false;
    state_ = byte == 0x9B ? State::kCsi : byte == 0x90 ? State::kDcsStart : State::kOsc;
  } else if (utf8Stream_.feed(byte) == Utf8Stream::Step::kMore) {
    state_ = State::kUtf8;  // a byte that leads no character is dropped
  }
}

// A code point typed: a C1 code is a control key with the eighth-bit Alt;
// any other character goes in where the code page has it, else rings.
void KeyDecoder::character(char32_t codePoint, std::vector<Key>& keys) {
  if (codePoint >= 0x80 && codePoint <= 0x9F) return meta(static_cast<std::uint8_t>(codePoint - 0x80), keys);
  if (auto code = codeForUnicode(codePoint))
    keys.push_back(Key::character(*code));
  else
    keys.push_back({Key::Kind::kNoCode, 0});
}

// Alt with a control character, sent with the eighth bit set.
void KeyDecoder::meta(std::uint8_t control, std::vector<Key>& keys) {
  if (control == kEsc) return;  // Alt+Esc: no key of the PC's
  state_ = State::kEscape;
  escape(control, keys);
}

void KeyDecoder::utf8(std::uint8_t byte, std::vector<Key>& keys) {
  switch (utf8Stream_.feed(byte)) {
    case Utf8Stream::Step::kMore: return;
    case Utf8Stream::Step::kCharacter:
      state_ = State::kGround;
      character(utf8Stream_.code(), keys);
      return;
    case Utf8Stream::Step::kBroken:  // drop what was held, start afresh
      state_ = State::kGround;
      ground(byte, keys);
      return;
  }
}

void KeyDecoder::escape(std::uint8_t byte, std::vector<Key>& keys) {
  state_ = State::kGround;
  params_.clear();
  const bool alt = std::exchange(alt_, false);
  switch (byte) {
    case '[': alt_ = alt; state_ = State::kCsi; return;
    case 'O': alt_ = alt; state_ = State::kSs3; return;
    case ']':  // Alt+], or the terminal's answer
      if (alt) keys.push_back(Key::character(kEsc));
      state_ = State::kOsc;
      return;
    case kEsc:
      // ESC ESC: Alt with the sequence that follows, or Esc twice.
      if (alt) keys.push_back(Key::character(kEsc));
      alt_ = true;
      state_ = State::kEscape;
      return;
    default: break;
  }
  if (alt) keys.push_back(Key::character(kEsc));  // ESC ESC x: Esc, then Alt+x
  switch (byte) {
    case 'P': state_ = State::kDcsStart; return;  // Alt+P, or a reply
    default: push(keys, altKey(byte)); return;  // the stand-ins Alt+Ctrl+C, S, P among them
  }
}

void KeyDecoder::csi(std::uint8_t byte, std::vector<Key>& keys) {
  if (byte == '[' && params_.empty()) {
    state_ = State::kLinuxFunction;
  } else if (byte == kEsc) {
    alt_ = false;
    state_ = State::kEscape;  // broken off by a new sequence
  } else if (byte < 0x20) {
    state_ = State::kGround;
    ground(byte, keys);
  } else if (byte >= 0x40 || byte == '$') {
    state_ = State::kGround;
    dispatchCsi(static_cast<char>(byte), keys);
  } else if (params_.size() >= kLongestSequence) {
    state_ = State::kSkip;
  } else {
    params_ += static_cast<char>(byte);
  }
}

void KeyDecoder::ss3(std::uint8_t byte, std::vector<Key>& keys) {
  if (byte >= '0' && byte <= '9' && params_.size() < 2) {
    params_ += static_cast<char>(byte);  // old xterm: ESC O 5 P
    return;
  }
  state_ = State::kGround;
  const char final = static_cast<char>(byte);
  if (describedKey('O', final, keys)) return;
  const int mods = (params_.empty() ? 0 : std::stoi(params_) - 1) | (std::exchange(alt_, false) ? kAlt : 0);
  if (auto plain = letterKey(final)) {
    push(keys, navigationKey(*plain, mods));
  } else if (final >= 'P' && final <= 'S') {
    push(keys, functionKey(final - 'P' + 1, mods));
  } else if (final >= 'a' && final <= 'd') {  // rxvt Ctrl+arrows
    static constexpr std::uint8_t kArrows[] = {scan::kUp, scan::kDown, scan::kRight, scan::kLeft};
    push(keys, navigationKey(kArrows[final - 'a'], kCtrl));
  }
}

// ESC P: the start of the terminal's answer "1 $ r" (or "0 $ r" for no
// answer), or else Alt+P and the keys after it.
void KeyDecoder::dcsStart(std::uint8_t byte, std::vector<Key>& keys) {
  static constexpr std::string_view kAnswer = "?$r";
  const std::size_t at = params_.size();
  const bool fits = at == 0 ? (byte == '0' || byte == '1') : byte == static_cast<std::uint8_t>(kAnswer[at]);
  if (!fits) {
    const std::string held = std::exchange(params_, {});
    state_ = State::kGround;
    push(keys, altKey('P'));
    for (char c : held) feed(static_cast<std::uint8_t>(c), keys);
    feed(byte, keys);
    return;
  }
  params_ += static_cast<char>(byte);
  if (params_.size() == kAnswer.size()) state_ = State::kDcs;
}

// The answer's text up to ESC \ (or BEL): "N q" is cursor style N.
void KeyDecoder::dcs(std::uint8_t byte) {
  if (byte == kEsc || byte == 7 || byte == 0x9C) {
    const std::string answer = params_.substr(3);
    const bool valid = params_[0] == '1';
    state_ = byte == kEsc ? State::kSkip : State::kGround;  // the '\\' of ESC \\ is dropped
    params_.clear();
    std::size_t digits = 0;
    while (digits < answer.size() && digits < 2 && answer[digits] >= '0' && answer[digits] <= '9') ++digits;
    if (valid && digits > 0 && answer.substr(digits) == " q")
      replies_.push_back({TerminalReply::Kind::kCursorStyle, std::stoi(answer.substr(0, digits)), {}});
    return;
  }
  if (params_.size() < kLongestSequence) params_ += static_cast<char>(byte);
}

// ESC ] and then, byte by byte, the answer "12;rgb:R/G/B" up to BEL or
// ESC \: the cursor colour. A byte that does not fit before "12;" makes
// ESC ] what a key sends (Alt+], no key of the PC's), and the bytes held go
// on as keys, so typing is never swallowed; from "12;" on it is an answer,
// which no key sends: one out of shape (too long, garbage, never ended) is
// dropped whole, never typed, and nothing but the right form is given back.
void KeyDecoder::osc(std::uint8_t byte, std::vector<Key>& keys) {
  static constexpr std::string_view kAnswer = "12;rgb:";
  static constexpr std::size_t kAnswerKnown = 3;  // "12;"
  const std::size_t at = params_.size();
  const bool ends = byte == kEsc || byte == 7 || byte == 0x9C;
  bool fits = at < kAnswer.size() ? byte == static_cast<std::uint8_t>(kAnswer[at])
                                  : ends || byte == '/' || std::isxdigit(byte);
  if (fits && ends) {
    const std::string colour = params_.substr(3);
    int groups = 1, digits = 0;
    for (char c : std::string_view(colour).substr(4)) {
      if (c != '/') {
        fits &= ++digits <= 4;
      } else {
        fits &= digits > 0;
        ++groups;
        digits = 0;
      }
    }
    if (fits && groups == 3 && digits > 0) {
      replies_.push_back({TerminalReply::Kind::kCursorColour, 0, colour});
      params_.clear();
      state_ = byte == kEsc ? State::kSkip : State::kGround;  // the '\\' of ESC \\ is dropped
      return;
    }
  }
  if (fits && !ends && at < kLongestSequence) {
    params_ += static_cast<char>(byte);
    return;
  }
  if (at >= kAnswerKnown) {
    params_.clear();
    state_ = byte == 7 || byte == 0x9C ? State::kGround : byte == kEsc ? State::kSkip : State::kSkipString;
    return;
  }
  releaseOsc(keys);
  feed(byte, keys);
}

void KeyDecoder::releaseOsc(std::vector<Key>& keys) {
  const std::string held = std::exchange(params_, {});
  state_ = State::kGround;
  for (char c : held) feed(static_cast<std::uint8_t>(c), keys);
}

std::vector<TerminalReply> KeyDecoder::popReplies() { return std::exchange(replies_, {}); }

bool KeyDecoder::describedKey(char introducer, char final, std::vector<Key>& keys) {
  if (described_.empty()) return false;
  const std::size_t length = 3 + params_.size();
  for (const DescribedKey& d : described_) {
    if (d.sequence.size() != length || d.sequence[1] != introducer || d.sequence.back() != final ||
        d.sequence.compare(2, params_.size(), params_) != 0)
      continue;
    NeutralKey key = d.key;
    key.modifiers = std::exchange(alt_, false) ? kAlt : 0;
    push(keys, pcKeyOf(key));
    return true;
  }
  return false;
}

void KeyDecoder::dispatchCsi(char final, std::vector<Key>& keys) {
  if (describedKey('[', final, keys)) return;
  if (final == 'c' && !params_.empty() && params_.front() == '?') {
    alt_ = false;
    replies_.push_back({TerminalReply::Kind::kDeviceAttributes, 0, {}});
    return;
  }
  // Other private replies (ESC [ ? ...) and anything with other bytes are no keys.
  int numbers[2] = {0, 0};
  int count = 0;
  bool seen = false;
  for (char c : params_) {
    if (c >= '0' && c <= '9') {
      if (count >= 2) return;
      numbers[count] = numbers[count] * 10 + (c - '0');
      if (numbers[count] > 9999) return;
      seen = true;
    } else if (c == ';' && count < 1) {
      ++count;
    } else {
      return;
    }
  }
  if (seen || count > 0) ++count;
  if (final == 'R' && count == 2 && awaitingPosition_) {
    awaitingPosition_ = false;
    replies_.push_back({TerminalReply::Kind::kCursorPosition, 0, {}, numbers[0], numbers[1]});
    return;
  }
  const int n = numbers[0];
  const int sent = count == 2 ? numbers[1] - 1 : 0;
  if (sent < 0 || sent > 15) return;
  const int mods = sent | (std::exchange(alt_, false) ? kAlt : 0);
  const bool plainOrOne = count == 0 || (count == 2 && n == 1);

  if (auto plain = letterKey(final)) {
    if (plainOrOne) push(keys, navigationKey(*plain, mods));
  } else if (final >= 'P' && final <= 'S') {
    if (plainOrOne) push(keys, functionKey(final - 'P' + 1, mods));
  } else if (final == 'Z' && count == 0) {
    push(keys, pcKeyOf({NeutralKey::Kind::kBackTab, 0, 0}));
  } else if (final == '~' && count >= 1) {
    push(keys, tildeKey(n, mods));
  } else if ((final == '^' || final == '$' || final == '@') && count == 1) {
    push(keys, tildeKey(n, (final == '^' ? kCtrl : final == '$' ? kShift : kCtrl | kShift) | mods));
  } else if (final >= 'a' && final <= 'd' && count == 0) {  // rxvt Shift+arrows
    static constexpr std::uint8_t kArrows[] = {scan::kUp, scan::kDown, scan::kRight, scan::kLeft};
    push(keys, navigationKey(kArrows[final - 'a'], kShift | mods));
  } else if (final == 'u' && count == 2 && n == 127 && mods == kCtrl) {
    keys.push_back(Key::character(127));  // Ctrl+Backspace in the CSI u form
  }
}

}  // namespace kromatik
