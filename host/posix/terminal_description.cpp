#include "host/posix/terminal_description.h"

// A C header without C++ linkage of its own.
extern "C" {
#include <unibilium.h>
}

#include <algorithm>
#include <iterator>
#include <memory>
#include <string_view>

namespace kromatik {

namespace {

struct KeyCapability {
  unibi_string name;
  NeutralKey key;
};

constexpr NeutralKey cursorKey(std::uint8_t scanCode) { return {NeutralKey::Kind::kCursor, scanCode, 0}; }
constexpr NeutralKey functionKey(std::uint8_t n) { return {NeutralKey::Kind::kFunction, n, 0}; }

constexpr KeyCapability kKeyCapabilities[] = {
    {unibi_key_ic, cursorKey(scan::kInsert)},     {unibi_key_dc, cursorKey(scan::kDelete)},
    {unibi_key_home, cursorKey(scan::kHome)},     {unibi_key_end, cursorKey(scan::kEnd)},
    {unibi_key_ppage, cursorKey(scan::kPageUp)},  {unibi_key_npage, cursorKey(scan::kPageDown)},
    {unibi_key_up, cursorKey(scan::kUp)},         {unibi_key_down, cursorKey(scan::kDown)},
    {unibi_key_left, cursorKey(scan::kLeft)},     {unibi_key_right, cursorKey(scan::kRight)},
    {unibi_key_btab, {NeutralKey::Kind::kBackTab, 0, 0}},
    {unibi_key_f1, functionKey(1)},   {unibi_key_f2, functionKey(2)},   {unibi_key_f3, functionKey(3)},
    {unibi_key_f4, functionKey(4)},   {unibi_key_f5, functionKey(5)},   {unibi_key_f6, functionKey(6)},
    {unibi_key_f7, functionKey(7)},   {unibi_key_f8, functionKey(8)},   {unibi_key_f9, functionKey(9)},
    {unibi_key_f10, functionKey(10)}, {unibi_key_f11, functionKey(11)}, {unibi_key_f12, functionKey(12)},
};

// A string capability, or empty where the entry has none; without the
// delays ($<5>) that only slow terminals of old needed.
std::string stringCapability(const unibi_term* entry, unibi_string name) {
  const char* value = unibi_get_str(entry, name);
  if (!value) return {};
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

bool hasExtendedString(const unibi_term* entry, std::string_view name) {
  for (std::size_t i = 0; i < unibi_count_ext_str(entry); ++i) {
    const char* found = unibi_get_ext_str_name(entry, i);
    if (found && name == found && unibi_get_ext_str(entry, i)) return true;
  }
  return false;
}

}  // namespace

std::optional<TerminalDescription> describeTerminal(const char* term) {
  if (!term || !*term) return std::nullopt;
  // unibilium reads the entry from the database's folders (TERMINFO,
  // ~/.terminfo, the system's) as ncurses does, and nothing else: a name
  // with a slash is refused, never taken as a path.
  const std::unique_ptr<unibi_term, void (*)(unibi_term*)> entry(unibi_from_term(term), unibi_destroy);
  if (!entry) return std::nullopt;
  TerminalDescription description;
  description.backgroundErase = unibi_get_bool(entry.get(), unibi_back_color_erase) > 0;
  description.insertDelete = !stringCapability(entry.get(), unibi_parm_ich).empty() &&
                             !stringCapability(entry.get(), unibi_parm_dch).empty();
  description.colours = std::max(unibi_get_num(entry.get(), unibi_max_colors), 0);
  description.cursorVisibility = !stringCapability(entry.get(), unibi_cursor_invisible).empty() &&
                                 !stringCapability(entry.get(), unibi_cursor_normal).empty();
  description.cursorStyle = hasExtendedString(entry.get(), "Ss");
  description.cursorColour = hasExtendedString(entry.get(), "Cs");
  description.keypadOn = stringCapability(entry.get(), unibi_keypad_xmit);
  description.keypadOff = stringCapability(entry.get(), unibi_keypad_local);
  description.keys.reserve(std::size(kKeyCapabilities));
  for (const KeyCapability& capability : kKeyCapabilities) {
    std::string sequence = stringCapability(entry.get(), capability.name);
    if (decodable(sequence)) description.keys.push_back({std::move(sequence), capability.key});
  }
  return description;
}

}  // namespace kromatik
