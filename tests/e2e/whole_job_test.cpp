/*
 * Plays complete jobs, from file name through scheme choice to exit, and compares both the screens
 * and the bytes left in the driver file. The fixture puts a sample driver in a temporary
 * directory; openAtPrompt starts an interactive run there and types a name, while direct runs pass
 * the name as an argument. A scheme key at the menu leads to a result screen, whose key wait
 * returns to the menu in an interactive run and ends a direct one. Expected files come from
 * recoloured applied to sampleDriver, so a stray write shows up as well.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/e2e/screens.h"
#include "tests/e2e/terminal_session.h"

namespace kromatik::e2e {

namespace {

// Byte i holds i + 100, so the values run from 100 to 195 and no two are alike. A byte that is
// moved, or written at a wrong offset, therefore changes the comparison.
std::string sampleDriver() {
  std::string bytes;
  for (int i = 0; i < 96; ++i) bytes += static_cast<char>(i + 100);
  return bytes;
}

// Primary colour first, then secondary, each as red, green, blue. The tests fill it by position,
// so the order of the fields matters.
struct Colours {
  int r, g, b, r2, g2, b2;
};

// Works on its own copy and needs at least 79 bytes. Each colour is stored blue first: a primary
// of 0 / 80 / 60 puts 60, 80, 0 at offsets 72 to 74. Byte 75, between the two colours, keeps its
// value, as does the rest of the file.
std::string recoloured(std::string bytes, const Colours& c) {
  bytes[72] = static_cast<char>(c.b);
  bytes[73] = static_cast<char>(c.g);
  bytes[74] = static_cast<char>(c.r);
  bytes[76] = static_cast<char>(c.b2);
  bytes[77] = static_cast<char>(c.g2);
  bytes[78] = static_cast<char>(c.r2);
  return bytes;
}

// Also requires the rows below the list to be blank down to row 25, so text left over from a
// previous screen fails the test.
void expectRows(const TerminalSession& session, const std::vector<std::string>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(session.row(static_cast<int>(i) + 1), rows[i]) << "row " << i + 1;
  for (int r = static_cast<int>(rows.size()) + 1; r <= 25; ++r) EXPECT_EQ(session.row(r), "") << "row " << r;
}

// The title takes three rows, so the scheme line lands in row 4, the colours in rows 6 and 7 and
// the footer in row 9, where the tests wait for it. The colour texts bring their own leading
// blank: " 0 / 80 / 60" follows the hyphen.
std::vector<std::string> resultRows(const std::string& scheme, const std::string& name, const std::string& primary,
                                    const std::string& secondary, const std::string& footer) {
  return withTitle({scheme + " color scheme selected for the TurboLane driver " + name, "",
                    "Primary Color RGB -" + primary, "Secondary Color RGB -" + secondary, "", footer});
}

// GoogleTest builds a new fixture for each test, so each starts with an unchanged CAR.DRV. Loops
// inside one test share the directory, and what one pass writes is there for the next.
class WholeJob : public testing::Test {
 protected:
  void SetUp() override { dir_.write("CAR.DRV", sampleDriver()); }

  // Starts an interactive run and opens a file at the prompt.
  std::unique_ptr<TerminalSession> openAtPrompt(const std::string& typed) {
    auto session = std::make_unique<TerminalSession>(Launch({}, dir_.path()));
    // An ASSERT cannot stand in a function that returns a value. If the prompt never comes, the
    // failure is recorded and the session is still returned, so the caller's own wait has to stop
    // the test.
    EXPECT_TRUE(session->waitForRow(6, "?")) << session->screenText();
    session->send(typed + "\r");
    return session;
  }

  // Belongs to the fixture and so outlives the sessions, which are local to the test bodies and
  // run inside this directory.
  TempDirectory dir_;
};

}  // namespace

TEST_F(WholeJob, EveryKeyOfTheTableAppliesItsScheme) {
  const struct {
    // Each character is a key of its own, not a word to type: "Jj" applies the Jeep scheme twice,
    // once with J and once with j.
    const char* keys;
    const char* name;
    Colours colours;
  } schemes[] = {
      {"3", "350Z (Red)", {190, 30, 40, 190, 30, 40}},
      {"Cc", "Celica (Orange Gold)", {220, 160, 100, 220, 160, 100}},
      {"Ee", "Eclipse (Purple)", {90, 70, 140, 90, 70, 140}},
      {"Jj", "Jeep (Shale Green)", {0, 80, 60, 170, 160, 120}},
      {"Ll", "Lancer (Lime Gold)", {210, 200, 80, 210, 200, 80}},
      {"Vv", "Levin (White)", {255, 255, 255, 255, 255, 255}},
      {"Mm", "Mustang (Red)", {200, 90, 110, 200, 90, 110}},
      {"Pp", "PT Cruiser (Steel Blue)", {50, 80, 140, 50, 80, 140}},
      {"Ss", "Savanna (White)", {255, 255, 255, 255, 255, 255}},
      {"Oo", "Sloan Jeep (Olive Drab)", {90, 110, 40, 90, 110, 40}},
      {"Tt", "Trueno (White)", {255, 255, 255, 0, 0, 0}},
      {"Xx", "X2 RX-8 (Chrome)", {200, 210, 215, 200, 210, 215}},
  };
  auto session = openAtPrompt("car.drv");
  ASSERT_TRUE(session->waitForRow(22, "Choose driver color scheme or option?")) << session->screenText();
  expectRows(*session, menuRows("car.drv"));
  // The prompt text is 37 characters long and a blank follows it, which puts the entry in column
  // 39.
  EXPECT_EQ(session->cursor(), std::make_pair(22, 39));
  for (const auto& scheme : schemes) {
    for (const char* key = scheme.keys; *key; ++key) {
      session->send(std::string(1, *key) + "\r");
      ASSERT_TRUE(session->waitForRow(9, "Press any key to continue...")) << *key << "\n" << session->screenText();
      EXPECT_EQ(session->row(4), std::string(scheme.name) + " color scheme selected for the TurboLane driver car.drv");
      // The file already carries the previous scheme at this point. Comparing with a freshly
      // recoloured sample still works because each scheme overwrites the same six bytes and
      // nothing else.
      EXPECT_EQ(dir_.read("CAR.DRV"), recoloured(sampleDriver(), scheme.colours)) << *key;
      session->send(" ");
      ASSERT_TRUE(session->waitForRow(22, "Choose driver color scheme or option?")) << *key;
    }
  }
  session->send("q\r");
  EXPECT_EQ(session->waitForExit(), 0);
}

TEST_F(WholeJob, ResultScreenRowsAndNumberFormat) {
  auto session = openAtPrompt("car.drv");
  ASSERT_TRUE(session->waitForRow(22, "Choose driver color scheme or option?"));
  session->send("j\r");
  ASSERT_TRUE(session->waitForRow(9, "Press any key to continue..."));
  session->settle();
  expectRows(*session, resultRows("Jeep (Shale Green)", "car.drv", " 0 / 80 / 60", " 170 / 160 / 120",
                                  "Press any key to continue..."));
  EXPECT_EQ(session->cursor(), std::make_pair(10, 1));
}

TEST_F(WholeJob, EntriesThatAreNoKeyRedrawTheMenuAndWriteNothing) {
  auto session = openAtPrompt("car.drv");
  ASSERT_TRUE(session->waitForRow(22, "Choose driver color scheme or option?"));
  // The entry is compared as a whole: 350Z, celica, cc and DD begin with a valid key but are
  // refused. The single characters belong to no scheme or option, and blanks alone count as an
  // empty entry.
  for (const char* entry : {"", "350Z", "celica", "cc", "DD", "1", "A", "B", "F", "Z", "   "}) {
    session->send(std::string(entry) + "\r");
    // Waiting for the prompt in row 22 would succeed at once, since the old menu still shows it.
    // Only a settled screen tells what the entry led to.
    session->settle();
    expectRows(*session, menuRows("car.drv"));
    EXPECT_EQ(session->cursor(), std::make_pair(22, 39)) << entry;
  }
  EXPECT_EQ(dir_.read("CAR.DRV"), sampleDriver());
  // Blanks around a key, or quotes, still select it.
  session->send("  c  \r");
  ASSERT_TRUE(session->waitForScreenText("Celica (Orange Gold) color scheme selected"));
  session->send(" ");
  ASSERT_TRUE(session->waitForRow(22, "Choose driver color scheme or option?"));
  session->send("\"t\"\r");
  ASSERT_TRUE(session->waitForScreenText("Trueno (White) color scheme selected"));
}

TEST_F(WholeJob, TheMenuOptionsInBothLetterCases) {
  for (const char* key : {"D", "d", "Q", "q"}) {
    auto session = openAtPrompt("car.drv");
    ASSERT_TRUE(session->waitForRow(22, "Choose driver color scheme or option?")) << key;
    session->send(std::string(key) + "\r");
    // D goes to the file prompt, which needs a quit word to end the run, while Q ends it straight
    // from the menu.
    if (*key == 'D' || *key == 'd') {
      ASSERT_TRUE(session->waitForRow(6, "?")) << key << "\n" << session->screenText();
      EXPECT_TRUE(session->waitForRow(4, "Enter short filename of driver file including .DRV extension, type QUIT to exit."))
          << key;
      session->send("quit\r");
    }
    EXPECT_EQ(session->waitForExit(), 0) << key;
  }
  EXPECT_EQ(dir_.read("CAR.DRV"), sampleDriver());
}

// A dumb terminal gets the screens as plain lines and never an escape
// sequence; the entry is written once it is accepted.
TEST_F(WholeJob, ADumbTerminalGetsPlainLines) {
  // An empty TERM must be treated like dumb.
  for (const char* term : {"dumb", ""}) {
    TerminalSession session(Launch({}, dir_.path()).with("TERM", term));
    // The output is searched from its beginning each time, so each step has to wait for text that
    // no earlier step has printed. A second wait for "? " would return immediately.
    ASSERT_TRUE(session.waitUntil([&] { return session.output().find("? ") != std::string::npos; }));
    session.send("car.drv\r");
    ASSERT_TRUE(session.waitUntil([&] { return session.output().find("option? ") != std::string::npos; }))
        << session.output();
    session.send("j\r");
    ASSERT_TRUE(session.waitUntil([&] { return session.output().find("continue...") != std::string::npos; }));
    // The blank ends the key wait and the q answers the menu that follows. Both are sent together,
    // so keys typed ahead must be kept.
    session.send(" q\r");
    EXPECT_EQ(session.waitForExit(), 0) << term;
    EXPECT_EQ(session.output().find('\x1b'), std::string::npos) << term;
    EXPECT_NE(session.output().find("? car.drv\r\n"), std::string::npos) << session.output();
    EXPECT_NE(session.output().find("Choose driver color scheme or option? j\r\n"), std::string::npos);
    EXPECT_EQ(dir_.read("CAR.DRV"), recoloured(sampleDriver(), {0, 80, 60, 170, 160, 120})) << term;
    // Puts the original bytes back, since otherwise the second pass would find its expected
    // colours already in the file.
    dir_.write("CAR.DRV", sampleDriver());
  }
}

// Where the terminal declares 24-bit colour, each scheme shows its two
// colours as swatches right of its label, and the result screen right of
// its colour lines; the text stays the same. NO_COLOR set to anything but
// nothing turns them off; set empty, it changes nothing.
TEST_F(WholeJob, ColourSwatchesBesideTheSchemes) {
  // Gives the common background of four neighbouring cells, or -2 if they differ. The value must
  // not be -1, which stands for a cell without a colour and is what the NO_COLOR pass expects.
  const auto swatchAt = [](const TerminalSession& session, int row, int column) {
    const long first = session.background(row, column);
    for (int c = column; c < column + 4; ++c)
      if (session.background(row, c) != first) return -2L;
    return first;
  };
  for (const char* noColorSetting : {static_cast<const char*>(nullptr), "", "1"}) {
    // Null means that the test does not set the variable at all. Only "1" makes this true; null
    // and the empty string both keep the swatches.
    const bool noColor = noColorSetting && *noColorSetting;
    Launch launch({}, dir_.path());
    launch.with("COLORTERM", "truecolor");
    if (noColorSetting) launch.with("NO_COLOR", noColorSetting);
    TerminalSession session(launch);
    ASSERT_TRUE(session.waitForRow(6, "?"));
    session.send("car.drv\r");
    ASSERT_TRUE(session.waitForRow(22, "Choose driver color scheme or option?"));
    session.settle();
    expectRows(session, menuRows("car.drv"));
    EXPECT_EQ(session.cursor(), std::make_pair(22, 39));
    // Backgrounds are compared as red, green and blue packed into one number: 0 / 80 / 60 is
    // 0x00503C and 170 / 160 / 120 is 0xAAA078.
    const long jeepPrimary = noColor ? -1 : 0x00503C, jeepSecondary = noColor ? -1 : 0xAAA078;
    EXPECT_EQ(swatchAt(session, 9, 30), jeepPrimary);  // [J]eep (Shale Green)
    EXPECT_EQ(swatchAt(session, 9, 35), jeepSecondary);
    EXPECT_EQ(swatchAt(session, 6, 30), noColor ? -1 : 0xBE1E28);  // [3]50Z (Red)
    // Rows without a scheme must stay uncoloured over the full width. The ASSERT stops at the
    // first wrong cell instead of reporting up to 400 of them.
    for (int row : {4, 5, 18, 19, 22})
      for (int column = 1; column <= 80; ++column) ASSERT_EQ(session.background(row, column), -1) << row << "," << column;
    session.send("j\r");
    ASSERT_TRUE(session.waitForRow(9, "Press any key to continue..."));
    session.settle();
    expectRows(session, resultRows("Jeep (Shale Green)", "car.drv", " 0 / 80 / 60", " 170 / 160 / 120",
                                   "Press any key to continue..."));
    EXPECT_EQ(swatchAt(session, 6, 42), jeepPrimary);
    EXPECT_EQ(swatchAt(session, 7, 42), jeepSecondary);
    EXPECT_EQ(session.background(6, 41), -1);
    session.send(" q\r");
    EXPECT_EQ(session.waitForExit(), 0);
  }
}

TEST_F(WholeJob, AnotherFileWithDAndTheInvalidFileScreen) {
  // A driver file has exactly 96 bytes. The sizes cover an empty file, one byte too few, one too
  // many, and twice the right length.
  for (std::size_t size : {0u, 95u, 97u, 192u}) {
    const std::string name = "S" + std::to_string(size) + ".DRV";
    const std::string bytes(size, 'k');
    dir_.write(name, bytes);
    auto session = openAtPrompt("car.drv");
    ASSERT_TRUE(session->waitForRow(22, "Choose driver color scheme or option?"));
    session->send("d\r");
    ASSERT_TRUE(session->waitForRow(6, "?")) << session->screenText();
    session->send(name + "\r");
    ASSERT_TRUE(session->waitForRow(6, "Press any key to continue...")) << session->screenText();
    session->settle();
    expectRows(*session, withTitle({name + " does not appear to be a valid TurboLane driver file!", "",
                                    "Press any key to continue..."}));
    session->send("\r");
    ASSERT_TRUE(session->waitForRow(6, "?"));
    session->send("QUIT\r");
    EXPECT_EQ(session->waitForExit(), 0);
    // A refused file must be left exactly as it was.
    EXPECT_EQ(dir_.read(name), bytes);
  }
}

TEST_F(WholeJob, NotFoundTwiceInARowAndTheQuitWords) {
  for (const char* quit : {"QUIT", "Quit", "quit"}) {
    // Only the three spellings in the loop are tried as quit words. This fourth one has to be
    // looked up as a file name.
    auto session = openAtPrompt("qUIT");
    ASSERT_TRUE(session->waitForRow(4, "qUIT TurboLane driver file not found!")) << session->screenText();
    session->settle();
    expectRows(*session, withTitle({"qUIT TurboLane driver file not found!", "", "Press any key to continue..."}));
    session->send("x");
    ASSERT_TRUE(session->waitForRow(6, "?"));
    session->send("\r");  // an empty name goes through the check too
    ASSERT_TRUE(session->waitForRow(4, " TurboLane driver file not found!")) << session->screenText();
    session->send("x");
    ASSERT_TRUE(session->waitForRow(6, "?"));
    session->send(std::string(quit) + "\r");
    EXPECT_EQ(session->waitForExit(), 0) << quit;
  }
  // Looking up a name, or quitting, must not create a file.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/QUIT"));
}

TEST_F(WholeJob, ReadOnlyFileDirectoryAndWildcardReachTheNotFoundScreen) {
  dir_.write("LOCKED.DRV", sampleDriver());
  chmod((dir_.path() + "/LOCKED.DRV").c_str(), 0444);
  std::filesystem::create_directory(dir_.path() + "/GAMES");
  // Lower-case names find upper-case files, as car.drv does elsewhere, so it is the file mode that
  // makes locked.drv fail and not its spelling. The pattern would match two files, but the prompt
  // takes it literally.
  for (const char* name : {"locked.drv", "games", "*.drv"}) {
    auto session = openAtPrompt(name);
    ASSERT_TRUE(session->waitForRow(4, std::string(name) + " TurboLane driver file not found!")) << session->screenText();
  }
  EXPECT_EQ(dir_.read("LOCKED.DRV"), sampleDriver());
}

TEST_F(WholeJob, DirectRunUsesTheUpperCasedNameAndEndsAfterItsResult) {
  TerminalSession session({{"car.drv"}, dir_.path()});
  ASSERT_TRUE(session.waitForRow(22, "Choose driver color scheme or option?")) << session.screenText();
  // A name given as an argument is shown in upper case, while one typed at the prompt stays as
  // typed.
  EXPECT_EQ(session.row(4), "Current driver file: CAR.DRV");
  session.send("S\r");
  ASSERT_TRUE(session.waitForRow(9, "Press any key to exit..."));
  session.settle();
  expectRows(session, resultRows("Savanna (White)", "CAR.DRV", " 255 / 255 / 255", " 255 / 255 / 255",
                                 "Press any key to exit..."));
  session.send("k");
  EXPECT_EQ(session.waitForExit(), 0);
}

TEST_F(WholeJob, DirectRunStaysDirectAfterD) {
  dir_.write("VAN.DRV", sampleDriver());
  TerminalSession session({{"car.drv"}, dir_.path()});
  ASSERT_TRUE(session.waitForRow(22, "Choose driver color scheme or option?"));
  session.send("D\r");
  ASSERT_TRUE(session.waitForRow(6, "?"));
  session.send("van.drv\r");
  ASSERT_TRUE(session.waitForRow(22, "Choose driver color scheme or option?"));
  session.send("x\r");
  // The second file came from the prompt, yet the footer still says exit: how the run was started
  // decides, not where the name came from.
  ASSERT_TRUE(session.waitForRow(9, "Press any key to exit...")) << session.screenText();
  session.send(" ");
  EXPECT_EQ(session.waitForExit(), 0);
  // Opening a file and leaving it with D writes nothing; only the file open when the scheme is
  // chosen changes.
  EXPECT_EQ(dir_.read("CAR.DRV"), sampleDriver());
  EXPECT_EQ(dir_.read("VAN.DRV"), recoloured(sampleDriver(), {200, 210, 215, 200, 210, 215}));
}

TEST_F(WholeJob, DirectRunFailuresEndAfterTheirScreen) {
  TerminalSession missing({{"none.drv"}, dir_.path()});
  ASSERT_TRUE(missing.waitForRow(6, "Press any key to exit...")) << missing.screenText();
  EXPECT_EQ(missing.row(4), "NONE.DRV TurboLane driver file not found!");
  missing.send(" ");
  EXPECT_EQ(missing.waitForExit(), 0);

  // Three bytes are too few for a driver, so the name is found but the contents are refused. Like
  // the missing file, this ends a direct run with status 0 after one key.
  dir_.write("SHORT.DRV", "abc");
  TerminalSession invalid({{"short.drv"}, dir_.path()});
  ASSERT_TRUE(invalid.waitForRow(6, "Press any key to exit...")) << invalid.screenText();
  EXPECT_EQ(invalid.row(4), "SHORT.DRV does not appear to be a valid TurboLane driver file!");
  invalid.send(" ");
  EXPECT_EQ(invalid.waitForExit(), 0);
}

TEST_F(WholeJob, LongNamesMoveWholeToTheNextRow) {
  dir_.write("ABCDE.DRV", sampleDriver());
  dir_.write("ABCDEF.DRV", sampleDriver());
  // The fixed text has 70 characters. With a blank and the 9 of ABCDE.DRV the line fills exactly
  // 80 columns; ABCDEF.DRV would need 81, so the whole name moves down.
  for (const std::string name : {"ABCDE.DRV", "ABCDEF.DRV"}) {
    auto session = openAtPrompt(name);
    ASSERT_TRUE(session->waitForRow(22, "Choose driver color scheme or option?"));
    session->send("p\r");
    // Searches the whole screen because the longer name pushes the footer down a row.
    ASSERT_TRUE(session->waitForScreenText("Press any key to continue..."));
    const std::string fixed = "PT Cruiser (Steel Blue) color scheme selected for the TurboLane driver";
    if (name.size() <= 9) {
      EXPECT_EQ(session->row(4), fixed + " " + name);
      EXPECT_EQ(session->row(5), "");
    } else {
      EXPECT_EQ(session->row(4), fixed);
      EXPECT_EQ(session->row(5), name);
    }
  }
}

TEST_F(WholeJob, AFailureWhileTheNotFoundScreenIsDrawnIsFatal) {
  // On Linux each write to /dev/full fails for lack of space, which gives a printer that can be
  // opened but never printed to.
  auto session = std::make_unique<TerminalSession>(Launch({}, dir_.path()).with("KROMATIK_PRINTER", "/dev/full"));
  ASSERT_TRUE(session->waitForRow(6, "?"));
  session->send("\x1b\x10");  // printer echo on
  session->send("car.drv\r");  // the line end is echoed: "Out of paper", then again on the not-found screen
  ASSERT_TRUE(session->waitForRow(4, "Hit any key to return to system")) << session->screenText();
  EXPECT_EQ(session->row(2), "Out of paper in line 170 of module KROMATIK at address 0201:001B");
  session->settle(400);  // keys typed during the short pause are dropped
  session->send("x");
  EXPECT_EQ(session->waitForExit(), 0);
}

TEST_F(WholeJob, ScriptedRunWithRedirectedInputAndOutput) {
  // The whole dialogue is supplied in advance: the file name, the scheme key, something for the
  // result screen's key wait, and q.
  const Transcript transcript = runRedirected({{}, dir_.path()}, "CAR.DRV\r3\r \rq\r");
  EXPECT_EQ(transcript.status, 0);
  EXPECT_EQ(dir_.read("CAR.DRV"), recoloured(sampleDriver(), {190, 30, 40, 190, 30, 40}));
  const std::string& out = transcript.output;
  // Only the beginning is compared, since the prompt's row goes on with the echoed file name.
  EXPECT_NE(out.find(asTranscript(filePromptRows()).substr(0, 200)), std::string::npos) << out;
  EXPECT_NE(out.find("\r\n? CAR.DRV\r\n"), std::string::npos) << out;
  // The name is padded to eight characters before its extension, and six more blanks follow.
  EXPECT_NE(out.find("CAR     .DRV      \r\n"), std::string::npos) << out;
  // The colour lines end in a blank here, which the row comparisons of the terminal tests do not
  // show.
  EXPECT_NE(out.find("350Z (Red) color scheme selected for the TurboLane driver CAR.DRV\r\n\r\n"
                     "Primary Color RGB - 190 / 30 / 40 \r\nSecondary Color RGB - 190 / 30 / 40 \r\n"),
            std::string::npos) << out;
  EXPECT_NE(out.rfind("Choose driver color scheme or option? q"), std::string::npos) << out;
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << "no escape sequence in redirected output";
}

TEST_F(WholeJob, RedirectedInputThatEndsInsideALine) {
  // Failure 62 goes to the trap; the not-found screen's key wait then meets
  // the end of the input and the program ends.
  const Transcript transcript = runRedirected({{}, dir_.path()}, "CAR.D");
  EXPECT_EQ(transcript.status, 0);
  // The entry ends where the input did; the next screen follows directly,
  // since a clear writes nothing into redirected output.
  EXPECT_NE(transcript.output.find("? CAR.DTurboLane Pocarro"), std::string::npos) << transcript.output;
  EXPECT_NE(transcript.output.find(" TurboLane driver file not found!\r\n"), std::string::npos) << transcript.output;
}

}  // namespace kromatik::e2e
