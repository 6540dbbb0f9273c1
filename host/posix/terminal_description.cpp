#include "host/posix/terminal_description.h"

// ncurses' terminfo interface; its header defines a macro for every
// capability name, so it comes last and nothing here is named like one.
#include <curses.h>
#include <term.h>

namespace kromatik {

namespace {

struct KeyCapability {
  const char* name;
  NeutralKey key;
};

constexpr KeyCapability kKeyCapabilities[] = {
    {"kich1", {NeutralKey::Kind::kCursor, scan::kInsert, 0}},
    {"kdch1", {NeutralKey::Kind::kCursor, scan::kDelete, 0}},
    {"khome", {NeutralKey::Kind::kCursor, scan::kHome, 0}},
    {"kend", {NeutralKey::Kind::kCursor, scan::kEnd, 0}},
    {"kpp", {NeutralKey::Kind::kCursor, scan::kPageUp, 0}},
    {"knp", {NeutralKey::Kind::kCursor, scan::kPageDown, 0}},
    {"kcuu1", {NeutralKey::Kind::kCursor, scan::kUp, 0}},
    {"kcud1", {NeutralKey::Kind::kCursor, scan::kDown, 0}},
    {"kcub1", {NeutralKey::Kind::kCursor, scan::kLeft, 0}},
    {"kcuf1", {NeutralKey::Kind::kCursor, scan::kRight, 0}},
    {"kcbt", {NeutralKey::Kind::kBackTab, 0, 0}},
    {"kf1", {NeutralKey::Kind::kFunction, 1, 0}},   {"kf2", {NeutralKey::Kind::kFunction, 2, 0}},
    {"kf3", {NeutralKey::Kind::kFunction, 3, 0}},   {"kf4", {NeutralKey::Kind::kFunction, 4, 0}},
    {"kf5", {NeutralKey::Kind::kFunction, 5, 0}},   {"kf6", {NeutralKey::Kind::kFunction, 6, 0}},
    {"kf7", {NeutralKey::Kind::kFunction, 7, 0}},   {"kf8", {NeutralKey::Kind::kFunction, 8, 0}},
    {"kf9", {NeutralKey::Kind::kFunction, 9, 0}},   {"kf10", {NeutralKey::Kind::kFunction, 10, 0}},
    {"kf11", {NeutralKey::Kind::kFunction, 11, 0}}, {"kf12", {NeutralKey::Kind::kFunction, 12, 0}},
};

// A string capability, or empty where the entry has none; without the
// delays ($<5>) that only slow terminals of old needed.
std::string stringCapability(const char* name) {
  const char* value = tigetstr(name);
  if (!value || value == reinterpret_cast<const char*>(-1)) return {};
  std::string text(value);
  for (std::size_t at; (at = text.find("$<")) != std::string::npos;) {
    const std::size_t end = text.find('>', at);
    if (end == std::string::npos) break;
    text.erase(at, end + 1 - at);
  }
  return text;
}

// Whether a key's sequence is of a form the decoder reads whole: ESC, '['
// or 'O', parameter bytes, one final byte.
bool decodable(const std::string& sequence) {
  if (sequence.size() < 3 || sequence[0] != '\x1b' || (sequence[1] != '[' && sequence[1] != 'O')) return false;
  for (std::size_t i = 2; i + 1 < sequence.size(); ++i)
    if (sequence[i] < 0x20 || sequence[i] >= 0x40) return false;
  return sequence.back() >= 0x40 && sequence.back() <= 0x7e;
}

}  // namespace

std::optional<TerminalDescription> describeTerminal(const char* term) {
  if (!term || !*term) return std::nullopt;
  int status = 0;
  // No descriptor: the size and modes of a terminal are not this one's to read.
  if (setupterm(term, -1, &status) != OK || status != 1) return std::nullopt;
  TerminalDescription description;
  description.backgroundErase = tigetflag("bce") == 1;
  description.insertDelete = !stringCapability("ich").empty() && !stringCapability("dch").empty();
  description.keypadOn = stringCapability("smkx");
  description.keypadOff = stringCapability("rmkx");
  for (const KeyCapability& capability : kKeyCapabilities) {
    std::string sequence = stringCapability(capability.name);
    if (decodable(sequence)) description.keys.push_back({std::move(sequence), capability.key});
  }
  del_curterm(set_curterm(nullptr));
  return description;
}

}  // namespace kromatik
