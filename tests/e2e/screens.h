// The rows the program's screens must show, for the end-to-end tests.
#pragma once

#include <string>
#include <vector>

namespace kromatik::e2e {

// Builds the expected screens as lists of rows, top row first, without trailing blanks. Each full
// screen is its own rows put below these three, so the first row a builder passes is screen row 4.
inline const std::vector<std::string> kTitleRows = {
    "TurboLane Pocarro Driver Color Utility v1.0",
    "Writes one of twelve colour schemes into a 96-byte TurboLane driver file.",
    "",
};

// Takes its list by value and inserts into that copy.
inline std::vector<std::string> withTitle(std::vector<std::string> rows) {
  rows.insert(rows.begin(), kTitleRows.begin(), kTitleRows.end());
  return rows;
}

// Filled at start-up from kTitleRows, which must stay defined above it to be ready by then.
inline const std::vector<std::string> kUsageRows = withTitle({
    "Syntax:",
    "",
    "KROMATIK <short_filename>",
    "",
    "where <short_filename> is a TurboLane driver file including the .DRV extension.",
    "",
    "Press any key to exit...",
});

inline std::vector<std::string> filePromptRows() {
  return withTitle({"Enter short filename of driver file including .DRV extension, type QUIT to exit.", "", "?"});
}

// The twelve schemes take rows 6 to 17, which puts the prompt on row 22, where the tests wait for
// it.
inline std::vector<std::string> menuRows(const std::string& name) {
  return withTitle({"Current driver file: " + name, "", "[3]50Z (Red)", "[C]elica (Orange Gold)", "[E]clipse (Purple)",
                    "[J]eep (Shale Green)", "[L]ancer (Lime Gold)", "Le[v]in (White)", "[M]ustang (Red)",
                    "[P]T Cruiser (Steel Blue)", "[S]avanna (White)", "Sl[o]an Jeep (Olive Drab)", "[T]rueno (White)",
                    "[X]2 RX-8 (Chrome)", "", "Open Different [D]river File", "[Q]uit", "",
                    "Choose driver color scheme or option?"});
}

// Lines joined with CR LF, as redirected output holds them.
inline std::string asTranscript(const std::vector<std::string>& lines) {
  std::string out;
  // The last line gets its CR LF too.
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

}  // namespace kromatik::e2e
