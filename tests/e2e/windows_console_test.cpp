// The Windows build under wine, in a pseudo-terminal on which wine draws its
// console: the same rows, cursor and file bytes as on Linux. Runs when
// KROMATIK_WINDOWS_EXE names the exe (tools/test sets it, with a wine
// prefix of its own in KROMATIK_WINEPREFIX).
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

// A listing longer than the window scrolls it (ScrollConsoleScreenBuffer on
// Windows): row for row what the Linux build shows.
TEST_F(WindowsConsole, AScrollingListingMatchesTheLinuxBuild) {
  for (int i = 0; i < 120; ++i) dir_.write("F" + std::to_string(i) + ".DRV", driver());
  const auto screenAfterListing = [&](const Launch& launch) {
    TerminalSession session(launch);
    EXPECT_TRUE(session.waitForRow(6, "?", kWineStartMs)) << session.screenText();
    session.send("*.drv\r");
    EXPECT_TRUE(session.waitForScreenText("Press any key to continue...", kWineStartMs)) << session.screenText();
    session.settle(500);
    std::vector<std::string> rows;
    for (int r = 1; r <= 25; ++r) rows.push_back(session.row(r));
    session.send(" QUIT\r");
    session.waitForExit(kWineStartMs);
    return rows;
  };
  const std::vector<std::string> onLinux = screenAfterListing(Launch({}, dir_.path()));
  EXPECT_EQ(screenAfterListing(underWine({}, dir_.path())), onLinux);
}

}  // namespace kromatik::e2e
