// Long host names reached through their short aliases.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/e2e/screens.h"
#include "tests/e2e/terminal_session.h"

namespace kromatik::e2e {

namespace {

namespace fs = std::filesystem;

// Runs the program in temporary folders with names too long or irregular for the short form, and
// checks that their aliases are listed, accepted when typed and used in the folder header. Two
// tests feed all the keys at once and search the transcript; the other drives a terminal and waits
// for each screen before it sends more. Each driver is one byte repeated 96 times, so a changed
// byte shows.
std::string driver(char fill) { return std::string(96, fill); }

}  // namespace

TEST(LongNames, TheListingShowsAliases) {
  TempDirectory dir;
  // Two pairs collide: the long names share their first six letters once blanks are dropped, and
  // CAR.DRV and car.drv differ only in case. Each pair needs two distinct aliases.
  for (const char* name : {"My Long Car Name.drv", "My Long Car Two.drv", "my car.drv", "CAR.DRV", "car.drv"})
    dir.write(name, driver('l'));
  fs::create_directory(dir.path() + "/Program Files (x86)");
  const Transcript listing = runRedirected({{}, dir.path()}, "*.*\r quit\r");
  // Both rows are matched as one string, which fixes the order and the four entries to a row.
  EXPECT_NE(listing.output.find("        .   <DIR>         ..  <DIR> CAR     .DRV      CAR~1   .DRV      \r\n"
                                "MYCAR~1 .DRV      MYLONG~1.DRV      MYLONG~2.DRV      PROGRA~1    <DIR> \r\n"),
            std::string::npos)
      << listing.output;
}

TEST(LongNames, ATypedAliasRecoloursTheLongNamedFileAlone) {
  TempDirectory dir;
  dir.write("My Long Car Name.drv", driver('a'));
  dir.write("My Long Car Two.drv", driver('b'));
  // Taken before the run, so the comparison at the end catches a file created, renamed or lost
  // under an alias.
  const std::vector<std::string> before = dir.names();
  TerminalSession session({{}, dir.path()});
  ASSERT_TRUE(session.waitForRow(6, "?"));
  session.send("mylong~2.drv\r");
  ASSERT_TRUE(session.waitForRow(22, "Choose driver color scheme or option?")) << session.screenText();
  EXPECT_EQ(session.row(4), "Current driver file: mylong~2.drv");
  session.send("3\r");
  ASSERT_TRUE(session.waitForRow(9, "Press any key to continue..."));
  session.send(" ");
  ASSERT_TRUE(session.waitForRow(22, "Choose driver color scheme or option?"));
  session.send("d\r");
  ASSERT_TRUE(session.waitForRow(6, "?"));
  session.send("mylong~7.drv\r");  // an alias that names nothing is not found, and not made
  ASSERT_TRUE(session.waitForRow(4, "mylong~7.drv TurboLane driver file not found!")) << session.screenText();
  session.send(" ");
  ASSERT_TRUE(session.waitForRow(6, "?"));
  session.send("quit\r");
  EXPECT_EQ(session.waitForExit(), 0);
  std::string recoloured = driver('b');
  // Red is #BE1E28, stored blue first as 28 1E BE, at bytes 72 to 74 and again at 76 to 78. Byte
  // 75 between them keeps its fill.
  recoloured.replace(72, 3, "\x28\x1e\xbe");
  recoloured.replace(76, 3, "\x28\x1e\xbe");
  EXPECT_EQ(dir.read("My Long Car Two.drv"), recoloured);
  EXPECT_EQ(dir.read("My Long Car Name.drv"), driver('a'));
  EXPECT_EQ(dir.names(), before);
}

// Where a game's files really live: deeper than the 129-character limit in
// host characters, with blanks, parentheses and dot folders on the way.
TEST(LongNames, AWholeJobInADeepFolderNamedByItsAliases) {
  TempDirectory dir;
  const std::string deep = dir.path() + "/home/player/.local/share/Steam/steamapps/compatdata/1234560/pfx/drive_c/" +
                           "Program Files (x86)/TurboLane Pocarro/Drivers";
  fs::create_directories(deep);
  // Without a path over the limit the test would prove nothing.
  ASSERT_GT(deep.size(), 129u);
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // the program starts.
  std::ofstream(deep + "/CAR.DRV", std::ios::binary) << driver('d');
  // Drive C: is the temporary folder, so the header counts from there.
  const Launch launch = Launch({}, deep).with("KROMATIK_DRIVE_C", dir.path());
  const Transcript transcript = runRedirected(launch, "car.drv\r3\r \rq\r");
  EXPECT_EQ(transcript.status, 0);
  // Only folders that don't fit get an alias: "compatdata" has ten letters and ".local" a leading
  // dot, while "1234560" and "drive_c" stay whole.
  EXPECT_NE(transcript.output.find("C:\\HOME\\PLAYER\\LOCAL~1\\SHARE\\STEAM\\STEAMA~1\\COMPAT~1\\1234560\\PFX\\DRIVE_C\\PROGRA~1\\"
                                   "TURBOL~1\\DRIVERS\r\nCAR     .DRV      \r\n"),
            std::string::npos)
      << transcript.output;
  EXPECT_NE(transcript.output.find("350Z (Red) color scheme selected for the TurboLane driver car.drv"), std::string::npos);
  std::ifstream in(deep + "/CAR.DRV", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // The "d" is a literal of its own because "\xbed" would be read as one hex escape.
  EXPECT_EQ(bytes.substr(72, 7), std::string("\x28\x1e\xbe") + "d" + "\x28\x1e\xbe");
}

}  // namespace kromatik::e2e
