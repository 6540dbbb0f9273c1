// The floor linked as the program is: C++ with its runtime linked in, the
// terminfo entry read through unibilium's archive, the same hardening. It
// reads $TERM's entry and keeps the capabilities the program keeps (bce,
// colors, civis, cnorm, smkx, rmkx, ich, dch, the editing and function
// keys, the extended Ss and Cs), does the direct run's file work where
// built with FLOOR_FILE_WORK, sets the terminal raw, writes the bytes the
// benchmark gives it in one write, and waits for a key. What the program
// does beyond this is its own.
extern "C" {
#include <unibilium.h>
}

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "floor_terminal.h"
#ifdef FLOOR_FILE_WORK
#include "floor_file_work.h"
#endif

namespace {

struct Entry {
  bool backgroundErase = false, cursorStyle = false, cursorColour = false;
  int colours = 0;
  std::vector<std::string> strings;
};

constexpr unibi_string kStrings[] = {
    unibi_cursor_invisible, unibi_cursor_normal, unibi_keypad_local, unibi_keypad_xmit, unibi_parm_ich,
    unibi_parm_dch,         unibi_key_ic,        unibi_key_dc,       unibi_key_home,    unibi_key_end,
    unibi_key_ppage,        unibi_key_npage,     unibi_key_up,       unibi_key_down,    unibi_key_left,
    unibi_key_right,        unibi_key_btab,      unibi_key_f1,       unibi_key_f2,      unibi_key_f3,
    unibi_key_f4,           unibi_key_f5,        unibi_key_f6,       unibi_key_f7,      unibi_key_f8,
    unibi_key_f9,           unibi_key_f10,       unibi_key_f11,      unibi_key_f12};

bool hasExtendedString(const unibi_term* entry, std::string_view name) {
  for (std::size_t i = 0; i < unibi_count_ext_str(entry); ++i) {
    const char* found = unibi_get_ext_str_name(entry, i);
    if (found && name == found && unibi_get_ext_str(entry, i)) return true;
  }
  return false;
}

Entry readEntry() {
  Entry kept;
  const char* term = std::getenv("TERM");
  if (!term || !*term) return kept;
  const std::unique_ptr<unibi_term, void (*)(unibi_term*)> entry(unibi_from_term(term), unibi_destroy);
  if (!entry) return kept;
  kept.backgroundErase = unibi_get_bool(entry.get(), unibi_back_color_erase) > 0;
  kept.colours = unibi_get_num(entry.get(), unibi_max_colors);
  kept.cursorStyle = hasExtendedString(entry.get(), "Ss");
  kept.cursorColour = hasExtendedString(entry.get(), "Cs");
  for (const unibi_string name : kStrings) {
    const char* value = unibi_get_str(entry.get(), name);
    kept.strings.emplace_back(value ? value : "");
  }
  return kept;
}

}  // namespace

volatile std::size_t floorSink;

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
  const char* screen = std::getenv("FLOOR_SCREEN");
  if (!screen) return 1;
  const Entry entry = readEntry();
  floorSink = entry.strings.size() + entry.backgroundErase + entry.cursorStyle + entry.cursorColour +
              static_cast<std::size_t>(entry.colours);
#ifdef FLOOR_FILE_WORK
  if (argc < 2 || floor_file_work(argv[1]) != 0) return 1;
#endif
  floor_raw_mode();
  const std::string bytes(screen);
  if (write(1, bytes.data(), bytes.size()) < 0) return 1;
  char key;
  return read(0, &key, 1) < 0;
}
