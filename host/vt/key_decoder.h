// Turns the bytes a terminal sends into key presses: the CSI and SS3 forms
// of xterm and VT220-style terminals with xterm modifier parameters (1;m),
// the Linux console (ESC [ [ A..E), rxvt ($ ^ suffixes, ESC O a..d) and
// tmux/screen, Alt as an ESC prefix, and UTF-8 text. Sequences it does not
// know are dropped whole; none of their bytes becomes a character.
//
// Alt reaches a program two ways: as an ESC before the key's own bytes (a
// whole sequence too: ESC ESC [ D is Alt+Left), or as the eighth bit, which
// makes C1 codes of the control keys (0x83 is Alt+Ctrl+C). Without UTF-8 the
// bytes 0xA0 to 0xFF are Latin-1 characters, taken where the PC code page
// has them.
//
// Stand-ins for the PC's watched keys: Alt+Ctrl+C (ESC 0x03) or Ctrl+Shift+F9
// is Ctrl+Break, Alt+Ctrl+S (ESC 0x13) or Ctrl+Shift+F10 is Ctrl+Num Lock,
// Alt+Ctrl+P (ESC 0x10) or Ctrl+Shift+F11 is Ctrl+PrtSc.
//
// The terminal's answers to the program's questions are replies, never
// keys: its cursor style (ESC P 1 $ r N SP q ESC \), its cursor colour
// (ESC ] 12 ; rgb:R/G/B, ended by BEL or ESC \), its primary device
// attributes (ESC [ ? ... c) and, while it is asked for, the cursor's
// position (ESC [ row ; column R).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/key.h"
#include "core/pc_keys.h"
#include "core/utf8.h"

namespace kromatik {

// What the terminal's description says a key sends (st's Insert is
// ESC [ 4 h, its Delete ESC [ P), for the keys whose forms differ between
// terminals.
struct DescribedKey {
  std::string sequence;
  NeutralKey key;
};

struct TerminalReply {
  enum class Kind : std::uint8_t { kCursorStyle, kCursorColour, kCursorPosition, kDeviceAttributes };
  Kind kind = Kind::kCursorStyle;
  int style = 0;       // the DECSCUSR number
  std::string colour;  // as answered: "rgb:" and three groups of hex digits
  int row = 0, column = 0;  // kCursorPosition, 1-based
  bool operator==(const TerminalReply&) const = default;
};

class KeyDecoder {
 public:
  explicit KeyDecoder(bool utf8) : utf8_(utf8) {}

  // Decodes one byte; keys that it completes are appended.
  void feed(std::uint8_t byte, std::vector<Key>& keys);
  // The same for each byte of a read, in order.
  void feed(const std::uint8_t* bytes, std::size_t count, std::vector<Key>& keys);
  // True while part of a sequence is held, waiting for the rest.
  bool holding() const { return state_ != State::kGround; }
  // The rest did not come in time: a lone ESC is the Esc key, any other
  // unfinished sequence is dropped.
  void expire(std::vector<Key>& keys);
  // The replies decoded since the last call, oldest first.
  std::vector<TerminalReply> popReplies();
  // While the cursor's position is asked for, ESC [ row ; column R is its
  // answer (and not Ctrl+F3, which xterm sends as ESC [ 1 ; 5 R), once.
  void awaitPosition() { awaitingPosition_ = true; }
  // The keys as the terminal's description gives them: an escape sequence
  // of the CSI or SS3 form that is one of them is that key, before what
  // the decoder's own table makes of it.
  void describe(std::vector<DescribedKey> keys) { described_ = std::move(keys); }

 private:
  enum class State : std::uint8_t {
    kGround, kEscape, kCsi, kSs3, kLinuxFunction, kUtf8, kSkip, kDcsStart, kDcs, kOsc, kSkipString
  };

  void ground(std::uint8_t byte, std::vector<Key>& keys);
  void escape(std::uint8_t byte, std::vector<Key>& keys);
  void csi(std::uint8_t byte, std::vector<Key>& keys);
  void ss3(std::uint8_t byte, std::vector<Key>& keys);
  void utf8(std::uint8_t byte, std::vector<Key>& keys);
  void dcsStart(std::uint8_t byte, std::vector<Key>& keys);
  void dcs(std::uint8_t byte);
  void osc(std::uint8_t byte, std::vector<Key>& keys);
  void releaseOsc(std::vector<Key>& keys);
  void dispatchCsi(char final, std::vector<Key>& keys);
  void meta(std::uint8_t control, std::vector<Key>& keys);
  void character(char32_t codePoint, std::vector<Key>& keys);

  bool utf8_;
  State state_ = State::kGround;
  std::string params_;
  bool alt_ = false;  // an ESC came before this sequence
  Utf8Stream utf8Stream_;
  std::vector<TerminalReply> replies_;
  bool awaitingPosition_ = false;
  std::vector<DescribedKey> described_;
  // The described key the sequence ESC, introducer, parameters, final is.
  bool describedKey(char introducer, char final, std::vector<Key>& keys);
};

}  // namespace kromatik
