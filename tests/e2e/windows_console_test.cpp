// The Windows build under wine, in a pseudo-terminal on which wine draws its
// console: the same rows, cursor and file bytes as on Linux. Runs when
// KROMATIK_WINDOWS_EXE names the exe (tools/test sets it, with a wine
// prefix of its own in KROMATIK_WINEPREFIX).
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/e2e/screens.h"
#include "tests/e2e/terminal_session.h"

namespace kromatik::e2e {

namespace {

constexpr int kWineStartMs = 20000;  // wine's first start in a prefix is slow

class WindowsConsole : public testing::Test {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("KROMATIK_WINDOWS_EXE");
    if (!exe || !*exe) GTEST_SKIP() << "KROMATIK_WINDOWS_EXE is not set";
    exe_ = exe;
  }
  Launch underWine(std::vector<std::string> arguments, const std::string& directory) const {
    arguments.insert(arguments.begin(), exe_);
    Launch launch(std::move(arguments), directory);
    launch.program = "/usr/lib/wine/wine64";
    launch.with("WINEDEBUG", "-all");
    if (const char* prefix = std::getenv("KROMATIK_WINEPREFIX")) launch.with("WINEPREFIX", prefix);
    return launch;
  }
  static std::string driver() {
    std::string bytes;
    for (int i = 0; i < 96; ++i) bytes += static_cast<char>(i + 100);
    return bytes;
  }

  std::string exe_;
  TempDirectory dir_;
};

}  // namespace

TEST_F(WindowsConsole, TheUsageScreen) {
  TerminalSession session(underWine({"/?"}, dir_.path()));
  ASSERT_TRUE(session.waitForRow(10, "Press any key to exit...", kWineStartMs)) << session.screenText();
  session.settle(300);
  for (std::size_t i = 0; i < kUsageRows.size(); ++i) EXPECT_EQ(session.row(static_cast<int>(i) + 1), kUsageRows[i]);
  // The cursor is hidden here, and wine's console parks a hidden cursor at
  // the top left of the terminal: its place is checked where it shows.
  session.send("x");
  EXPECT_EQ(session.waitForExit(kWineStartMs), 0);
}

TEST_F(WindowsConsole, AWholeJobTheFilePromptsKeysNotFoundAndTheQuitWord) {
  dir_.write("CAR.DRV", driver());
  TerminalSession session(underWine({}, dir_.path()));
  ASSERT_TRUE(session.waitForRow(6, "?", kWineStartMs)) << session.screenText();
  session.settle(300);
  EXPECT_EQ(session.cursor(), std::make_pair(6, 3));
  // Home, Insert, Delete as the terminal sends them, through wine's console.
  session.send("ar.drvv");
  session.send("\x1b[H");
  session.send("\x1b[2~");
  session.send("c");
  session.send("\x1b[F");
  session.send("\x1b[D");
  session.send("\x1b[3~");
  ASSERT_TRUE(session.waitForRow(6, "? car.drv", kWineStartMs)) << session.screenText();
  session.send("\r");
  ASSERT_TRUE(session.waitForRow(22, "Choose driver color scheme or option?", kWineStartMs)) << session.screenText();
  session.settle(300);
  const std::vector<std::string> menu = menuRows("car.drv");
  for (std::size_t i = 0; i < menu.size(); ++i) EXPECT_EQ(session.row(static_cast<int>(i) + 1), menu[i]);
  EXPECT_EQ(session.cursor(), std::make_pair(22, 39));
  session.send("3\r");
  ASSERT_TRUE(session.waitForRow(9, "Press any key to continue...", kWineStartMs)) << session.screenText();
  std::string applied = driver();
  applied.replace(72, 3, "\x28\x1e\xbe");
  applied.replace(76, 3, "\x28\x1e\xbe");
  EXPECT_EQ(dir_.read("CAR.DRV"), applied);
  session.send(" ");
  ASSERT_TRUE(session.waitForRow(22, "Choose driver color scheme or option?", kWineStartMs));
  session.send("d\r");
  ASSERT_TRUE(session.waitForRow(6, "?", kWineStartMs));
  session.send("none.drv\r");
  ASSERT_TRUE(session.waitForRow(4, "none.drv TurboLane driver file not found!", kWineStartMs)) << session.screenText();
  session.send(" ");
  ASSERT_TRUE(session.waitForRow(6, "?", kWineStartMs));
  session.send("QUIT\r");
  EXPECT_EQ(session.waitForExit(kWineStartMs), 0);
  EXPECT_EQ(dir_.names(), std::vector<std::string>{"CAR.DRV"});
}

}  // namespace kromatik::e2e

namespace kromatik::e2e {

// Keys as wine delivers them: Esc as a key event with no character, and
// Ctrl+C as the console's control event, which must be the break key.
TEST_F(WindowsConsole, EscAndCtrlCAsWineSendsThem) {
  TerminalSession session(underWine({}, dir_.path()));
  ASSERT_TRUE(session.waitForRow(6, "?", kWineStartMs)) << session.screenText();
  session.send("abc");
  ASSERT_TRUE(session.waitForRow(6, "? abc", kWineStartMs)) << session.screenText();
  session.send("\x1b");
  ASSERT_TRUE(session.waitForRow(6, "?", kWineStartMs)) << "Esc did not erase the entry: " << session.screenText();
  session.send("xy\x03");
  ASSERT_TRUE(session.waitForScreenText("*Break*", kWineStartMs)) << session.screenText();
  ASSERT_TRUE(session.waitForScreenText("Hit any key to return to system", kWineStartMs)) << session.screenText();
  session.settle(300);
  session.send(" ");
  EXPECT_EQ(session.waitForExit(kWineStartMs), 0);
}

}  // namespace kromatik::e2e

namespace kromatik::e2e {

// Ctrl+C, which wine delivers only as the console's control event, is the
// key at a key wait as on Linux: the result screen's wait ends and the menu
// comes back, with no break.
TEST_F(WindowsConsole, CtrlCEndsAKeyWaitAsAKey) {
  dir_.write("CAR.DRV", driver());
  TerminalSession session(underWine({}, dir_.path()));
  ASSERT_TRUE(session.waitForRow(6, "?", kWineStartMs)) << session.screenText();
  session.settle(300);  // as the other journeys do: keys sent the moment the first picture shows were once echoed by wine's console, under load
  session.send("car.drv");
  ASSERT_TRUE(session.waitForRow(6, "? car.drv", kWineStartMs)) << session.screenText();
  session.send("\r");
  ASSERT_TRUE(session.waitForRow(22, "Choose driver color scheme or option?", kWineStartMs)) << session.screenText();
  session.settle(300);
  session.send("3\r");
  ASSERT_TRUE(session.waitForRow(9, "Press any key to continue...", kWineStartMs)) << session.screenText();
  session.settle(300);
  session.send("\x03");
  ASSERT_TRUE(session.waitForRow(22, "Choose driver color scheme or option?", kWineStartMs)) << session.screenText();
  EXPECT_EQ(session.screenText().find("*Break*"), std::string::npos) << session.screenText();
  session.send("d\r");
  ASSERT_TRUE(session.waitForRow(6, "?", kWineStartMs)) << session.screenText();
  session.send("QUIT\r");
  EXPECT_EQ(session.waitForExit(kWineStartMs), 0);
}

// A screen that scrolls and stays: eight refused entries at the menu move
// the window up two rows each (ScrollConsoleScreenBuffer on Windows), row
// for row as the Linux build shows them.
TEST_F(WindowsConsole, RefusedEntriesAtTheMenuScrollAsOnLinux) {
  dir_.write("CAR.DRV", driver());
  const auto screenAfterRefusals = [&](const Launch& launch) {
    TerminalSession session(launch);
    EXPECT_TRUE(session.waitForRow(22, "Choose driver color scheme or option?", kWineStartMs)) << session.screenText();
    session.settle(300);
    for (int i = 1; i <= 8; ++i) {
      const std::string entry = std::to_string(i) + ",x";
      session.send(entry + "\r");
      EXPECT_TRUE(session.waitForRow(22, "Choose driver color scheme or option? " + entry, kWineStartMs))
          << session.screenText();
      EXPECT_TRUE(session.waitForRow(24, "Choose driver color scheme or option?", kWineStartMs)) << session.screenText();
      session.settle(200);
    }
    std::vector<std::string> rows;
    for (int r = 1; r <= 25; ++r) rows.push_back(session.row(r));
    rows.push_back(std::to_string(session.cursor().first) + "," + std::to_string(session.cursor().second));
    session.send("d\r");
    EXPECT_TRUE(session.waitForRow(6, "?", kWineStartMs)) << session.screenText();
    session.send("QUIT\r");
    EXPECT_EQ(session.waitForExit(kWineStartMs), 0);
    return rows;
  };
  const std::vector<std::string> onLinux = screenAfterRefusals(Launch({"car.drv"}, dir_.path()));
  ASSERT_EQ(onLinux[21], "Choose driver color scheme or option? 8,x");
  ASSERT_NE(onLinux[0], menuRows("car.drv")[0]) << "the title row has scrolled away";
  EXPECT_EQ(screenAfterRefusals(underWine({"car.drv"}, dir_.path())), onLinux);
}

// The scripts' mode at cmd: an unquoted pattern is expanded by the program
// in its folder, sorted; a quoted one (wine quotes an argument with a
// blank, as cmd users do) and one that matches nothing are names as
// typed; a name beyond ASCII arrives whole. Standard output, redirected,
// is UTF-8, as the Linux build writes it for the same names expanded.
TEST_F(WindowsConsole, TheScriptsExpandTheirOwnPatternsAndTakeNamesBeyondAscii) {
  for (const char* name : {"b.drv", "caf\xc3\xa9.drv", "my car.drv", "notes.txt"}) dir_.write(name, driver());
  Launch wine = underWine({"--show", "*.drv", "my *.drv", "x*.zz", "caf\xc3\xa9.drv"}, dir_.path());
  wine.with("LC_ALL", "C.UTF-8");
  const Transcript onWindows = runRedirected(wine, "", kWineStartMs);
  const Transcript onLinux = runRedirected(
      Launch({"--show", "b.drv", "caf\xc3\xa9.drv", "my car.drv", "my *.drv", "x*.zz", "caf\xc3\xa9.drv"}, dir_.path()),
      "");
  EXPECT_EQ(onLinux.errors, "kromatik: 'my *.drv': no such file\nkromatik: 'x*.zz': no such file\n");
  // Text written on Windows ends its lines in CR LF.
  const auto lf = [](std::string text) { return std::erase(text, '\r'), text; };
  EXPECT_EQ(lf(onWindows.output), onLinux.output);
  EXPECT_EQ(lf(onWindows.errors), onLinux.errors);
  EXPECT_EQ(onWindows.status, onLinux.status);
  // A pattern in a folder keeps its folder in the names it gives.
  mkdir((dir_.path() + "/sub").c_str(), 0755);
  dir_.write("sub/a.drv", driver());
  const Transcript inFolder = runRedirected(underWine({"--show", "sub\\*.drv"}, dir_.path()), "", kWineStartMs);
  EXPECT_EQ(inFolder.output.substr(0, 13), "'sub\\a.drv'  ") << inFolder.output << inFolder.errors;
  // The help switches as cmd takes them: bare, as cmd keeps quotes.
  const Transcript help = runRedirected(underWine({"--help"}, dir_.path()), "", kWineStartMs);
  EXPECT_NE(help.output.find("\n/?, ?, HELP, -?, -HELP and /HELP show the usage screen."), std::string::npos)
      << help.output;
}

}  // namespace kromatik::e2e

namespace kromatik::e2e {

// Swatches at the console: its virtual terminal processing is turned on
// for the run, so --color=auto shows them there as at a Linux terminal,
// and the console's mode is what it was once the program has ended.
TEST_F(WindowsConsole, SwatchesTurnTheConsolesColoursOnAndGiveItsModeBack) {
  dir_.write("car.drv", driver());
  const std::string probe = exe_.substr(0, exe_.rfind('/')) + "/tests/windows_console_mode.exe";
  for (const char* colour : {"--color=auto", "--color=always"}) {
    std::string windowsExe = "Z:" + exe_;  // the probe starts it by its Windows path
    for (char& c : windowsExe) c = c == '/' ? '\\' : c;
    Launch launch = underWine({probe, windowsExe, "--show", colour, "car.drv"}, dir_.path());
    launch.arguments.erase(launch.arguments.begin());  // the probe runs the program itself
    TerminalSession session(launch);
    EXPECT_EQ(session.waitForExit(kWineStartMs), 0) << session.screenText();
    session.settle(300);
    EXPECT_NE(session.output().find("\x1b[48;5;"), std::string::npos) << colour << ": no swatch";
    const std::string text = session.screenText();
    const std::size_t before = text.find("before="), after = text.find(" after=");
    ASSERT_NE(after, std::string::npos) << text;
    EXPECT_EQ(text.substr(before + 7, after - before - 7), text.substr(after + 7, text.find_first_of("\r\n", after) - after - 7))
        << colour << ": the console's mode was not given back\n" << text;
  }
}

}  // namespace kromatik::e2e
