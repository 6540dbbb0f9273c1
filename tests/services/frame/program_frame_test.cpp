#include "services/frame/program_frame.h"

#include <gtest/gtest.h>

#include "tests/fake_terminal.h"

namespace kromatik {

namespace {

class FailingClose final : public HostFile {
 public:
  explicit FailingClose(std::uint16_t code) : code_(code) {}
  std::int64_t length() override { return 0; }
  std::size_t writeAt(std::int64_t, const std::string&) override { return 0; }
  std::string readAt(std::int64_t, std::size_t) override { return {}; }
  void close() override {
    if (code_) throw ServiceFailure(code_, Operation::kCloseAll);
  }

 private:
  std::uint16_t code_;
};

struct Frame {
  FakeTerminal terminal{false, false};  // both streams redirected: no key waits
  FakePrinter printer;
  Console console{terminal, printer};
  Keyboard keyboard{terminal, terminal};
  OpenFileTable files;
  ProgramFrame frame{terminal, console, keyboard, files};

  void open(int number, std::uint16_t closeFailure = 0) {
    OpenFileRecord record;
    record.number = static_cast<std::uint8_t>(number);
    record.handle = std::make_unique<FailingClose>(closeFailure);
    files.add(std::move(record));
  }
  // Runs a step that must end the program; returns what it wrote.
  std::string ending(const std::function<void()>& step) {
    EXPECT_THROW(step(), ProgramExit);
    EXPECT_TRUE(terminal.released);
    return terminal.stream;
  }
};

}  // namespace

TEST(CommandTail, FromTheArguments) {
  const struct {
    std::vector<std::string> arguments;
    const char* tail;
  } cases[] = {
      {{}, ""},
      {{"", ""}, ""},
      {{"", "foo.drv"}, "FOO.DRV"},
      {{"help", ""}, "HELP "},  // trailing blanks stay
      {{"\thelp"}, "\tHELP"},   // a leading tab is no blank
      {{"a\rb"}, "A"},          // the tail ends at a carriage return
      {{"caf\xc3\xa9", "x"}, "CAF\xc3\xa9 X"},
  };
  for (const auto& c : cases) EXPECT_EQ(commandTailFrom(c.arguments), c.tail);
}

TEST(ErrorTrap, WhereFailuresGo) {
  Frame f;
  EXPECT_EQ(f.frame.trapState(), TrapState::kUnarmed);
  f.frame.armErrorTrap();
  f.frame.divert(ServiceFailure(kFileNotFound));
  EXPECT_EQ(f.frame.trapState(), TrapState::kHandling);
  f.frame.armErrorTrap();  // handling stays handling
  EXPECT_EQ(f.frame.trapState(), TrapState::kHandling);
  f.open(1);
  f.frame.resetProgramState();
  EXPECT_EQ(f.frame.trapState(), TrapState::kUnarmed);
  EXPECT_TRUE(f.files.empty());
  f.frame.armErrorTrap();
  f.frame.divert(ServiceFailure(kPathFileAccess));  // diverted again after the reset
  EXPECT_EQ(f.frame.trapState(), TrapState::kHandling);
}

TEST(ErrorTrap, FatalReportsAndTheirFormat) {
  // How the trap stands when the failure comes, the step, the failure, and
  // the report it gets.
  enum class Trap { kUnarmed, kHandling, kArmed };
  const struct {
    Trap trap;
    int step;  // 0: the frame's first
    ServiceFailure failure;
    const char* report;
  } cases[] = {
      {Trap::kUnarmed, 20, ServiceFailure(kFileNotFound, Operation::kFindFiles),
       "\r\nFile not found in line 20 of module KROMATIK at address 0401:0035\r\n"},
      {Trap::kHandling, 170, ServiceFailure(kOutOfStringSpace),
       "\r\nOut of string space in line 170 of module KROMATIK at address 0000:000E\r\n"},
      {Trap::kArmed, 0, ServiceFailure(kOutOfStackSpace),  // internal: never trapped
       "\r\nOut of stack space in line 10 of module KROMATIK at address 0000:0101\r\n"},
      {Trap::kUnarmed, 0, ServiceFailure(200),
       "\r\nUnprintable error in line 10 of module KROMATIK at address 0000:00C8\r\n"},
  };
  for (const auto& c : cases) {
    Frame f;
    if (c.trap != Trap::kUnarmed) f.frame.armErrorTrap();
    if (c.trap == Trap::kHandling) f.frame.divert(ServiceFailure(kFileNotFound));
    if (c.step) f.frame.setStep(c.step);
    EXPECT_EQ(f.ending([&] { f.frame.divert(c.failure); }), c.report);
  }
}

TEST(ErrorTrap, EndProgramWritesNothingAndReportsEachFailedClose) {
  Frame quiet;
  quiet.open(1);
  EXPECT_EQ(quiet.ending([&] { quiet.frame.endProgram(); }), "");
  EXPECT_TRUE(quiet.files.empty());

  Frame failing;
  failing.open(1, kPermissionDenied);
  failing.open(2);
  failing.open(3, kPathFileAccess);
  const std::string written = failing.ending([&] { failing.frame.endProgram(); });
  EXPECT_NE(written.find("\r\nPermission denied in line 10"), std::string::npos) << written;
  EXPECT_NE(written.find("\r\nPath/File access error in line 10"), std::string::npos) << written;
  EXPECT_TRUE(failing.files.empty());
}

TEST(ErrorTrap, ResetProgramStateRaisesAFailedClose) {
  Frame f;
  f.open(1, kPathFileAccess);
  f.open(2);
  try {
    f.frame.resetProgramState();
    ADD_FAILURE() << "no failure raised";
  } catch (const ServiceFailure& failure) {
    EXPECT_EQ(failure.code(), kPathFileAccess);
  }
  EXPECT_EQ(f.files.find(1), nullptr);  // dropped before the failure was raised
}

// A break while paused only ends the pause: writes go on as before. A
// break that ends the program makes them give up rather than block.
TEST(ErrorTrap, OnlyABreakThatEndsTheProgramMakesWritesGiveUp) {
  Frame f;
  f.keyboard.setPaused(true);
  f.terminal.signals = kEventBreak;
  f.frame.checkBreak();
  EXPECT_FALSE(f.keyboard.paused());
  EXPECT_FALSE(f.terminal.ending);
  f.terminal.signals = kEventBreak;
  f.ending([&] { f.frame.checkBreak(); });
  EXPECT_TRUE(f.terminal.ending);
}

TEST(ErrorTrap, BreakWithRedirectedOutputWritesBreakAndWaitsForNothing) {
  Frame f;
  f.terminal.signals = kEventBreak;
  f.open(1);
  EXPECT_EQ(f.ending([&] { f.frame.checkBreak(); }), "*Break*\r\n");
  EXPECT_TRUE(f.files.empty());
}

}  // namespace kromatik
