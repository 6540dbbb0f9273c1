// The frame the program runs in: the error trap and where failures go, the
// checks between steps (break, pause, printer echo), the fatal report and
// every way the program ends. Ending unwinds to the main function by
// ProgramExit, so the terminal is always handed back there.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/host_terminal.h"
#include "services/screen/console.h"
#include "services/input/break_check.h"
#include "services/input/keyboard.h"
#include "services/files/open_file_table.h"
#include "core/service_failure.h"
#include "core/text.h"

namespace kromatik {

// Thrown once the program has ended; caught only by the main function.
struct ProgramExit {};

enum class TrapState : std::uint8_t { kUnarmed, kArmed, kHandling };

// The command tail from the host's arguments: joined by single blanks, cut
// at a carriage return, leading blanks dropped, a to z upper-cased.
Text commandTailFrom(const std::vector<std::string>& arguments);

class ProgramFrame final : public BreakCheck {
 public:
  static constexpr const char* kProgramName = "KROMATIK";

  ProgramFrame(TerminalSession& session, Console& console, Keyboard& keyboard, OpenFileTable& files);
  ProgramFrame(const ProgramFrame&) = delete;
  ProgramFrame& operator=(const ProgramFrame&) = delete;

  TrapState trapState() const { return trap_; }
  void armErrorTrap();
  // Where a raised failure goes. Returns when it is diverted to the armed
  // trap (now handling it); otherwise writes the fatal report and ends.
  void divert(const ServiceFailure& failure);
  // Closes every file and leaves the trap unarmed.
  void resetProgramState();
  [[noreturn]] void endProgram();
  // The end of redirected standard input in pollKey: ends as endProgram.
  [[noreturn]] void endOfInput() { endProgram(); }

  // Acts on the pending requests; holds the program still while paused.
  // On a break it ends the program and does not return.
  // beforeBreak runs first when a break is taken (the line editor moves to
  // the end of its line).
  void checkBreak(const std::function<void()>& beforeBreak) override;
  void checkBreak() { checkBreak({}); }
  void checkBreakInEntry(const std::function<void()>& beforeBreak) override;
  // A break taken inside a line entry: "*Break*" at the cursor, then the
  // ending.
  [[noreturn]] void breakSequence() override;

  // Hands the terminal back with the last screen left standing (idempotent).
  void handBack();

  // The step of the flow now running, named in a fatal report.
  void setStep(int label) { step_ = label; }
  int step() const { return step_; }

 private:
  [[noreturn]] void fatalEnd(const ServiceFailure& failure);
  [[noreturn]] void hangupEnd();
  void writeFatalReport(const ServiceFailure& failure);
  void closeAllReporting();
  void exitKeyWait();
  void suspend();
  void actOnTerminal(const Requests& requests);
  [[noreturn]] void exitToMain();

  TerminalSession& session_;
  Console& console_;
  Keyboard& keyboard_;
  OpenFileTable& files_;
  TrapState trap_ = TrapState::kUnarmed;
  int step_ = 10;
  bool heldPause_ = false, heldEcho_ = false;  // asked for during an entry
};

}  // namespace kromatik
