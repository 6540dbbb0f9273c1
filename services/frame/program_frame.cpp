/*
 * Runs the checks between the program's steps and carries out its endings. A failure enters
 * through divert, which either leaves it to the armed trap or goes on to the fatal report. Each
 * ending sets the trap to kHandling, closes the files and leaves through exitToMain, which hands
 * the terminal back and throws ProgramExit. Pause and echo requests that arrive during a line
 * entry are kept in heldPause_ and heldEcho_ for checkBreak.
 */
#include "services/frame/program_frame.h"

#include <utility>

#include <cstdio>

#include "core/ascii.h"

namespace kromatik {

namespace {
constexpr int kExitPauseMs = 200;
}  // namespace

Text commandTailFrom(const std::vector<std::string>& arguments) {
  Text tail;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) tail += ' ';
    tail += arguments[i];
  }
  // Without a carriage return find gives npos and substr keeps the whole tail. The arguments " a"
  // and "b\rc" join to " a b\rc", are cut to " a b" and end as "A B".
  tail = tail.substr(0, tail.find('\r'));
  const std::size_t first = tail.find_first_not_of(' ');
  tail.erase(0, first == Text::npos ? tail.size() : first);
  return upperCased(tail);
}

ProgramFrame::ProgramFrame(TerminalSession& session, Console& console, Keyboard& keyboard, OpenFileTable& files)
    : session_(session), console_(console), keyboard_(keyboard), files_(files) {}

void ProgramFrame::armErrorTrap() {
  // Arming has no effect while a failure is being handled, so a second failure then is fatal.
  if (trap_ == TrapState::kUnarmed) trap_ = TrapState::kArmed;
}

void ProgramFrame::divert(const ServiceFailure& failure) {
  // Internal failures bypass the trap even when it is armed.
  if (!failure.internal() && trap_ == TrapState::kArmed) {
    trap_ = TrapState::kHandling;
    return;
  }
  fatalEnd(failure);
}

void ProgramFrame::resetProgramState() {
  files_.closeAll();
  trap_ = TrapState::kUnarmed;
}

void ProgramFrame::writeFatalReport(const ServiceFailure& failure) {
  std::string report = "\r\n";
  report += failureText(failure.code());
  char where[80];
  std::snprintf(where, sizeof where, " in line %d of module %s at address %04X:%04X", step_, kProgramName,
                static_cast<unsigned>(failure.where()), static_cast<unsigned>(failure.code()));
  report += where;
  report += "\r\n";
  console_.writeStandardOutput(report);
}

void ProgramFrame::closeAllReporting() {
  // Failures met while closing are reported here and not diverted, so they cannot start another
  // ending.
  files_.closeAll([this](const ServiceFailure& failure) { writeFatalReport(failure); });
}

void ProgramFrame::fatalEnd(const ServiceFailure& failure) {
  trap_ = TrapState::kHandling;
  writeFatalReport(failure);
  closeAllReporting();
  exitKeyWait();
  exitToMain();
}

void ProgramFrame::endProgram() {
  trap_ = TrapState::kHandling;
  closeAllReporting();
  exitToMain();
}

void ProgramFrame::breakSequence() {
  trap_ = TrapState::kHandling;
  session_.beginEnding();
  keyboard_.discard();
  console_.writeStandardOutput("*Break*");
  closeAllReporting();
  exitKeyWait();
  exitToMain();
}

void ProgramFrame::hangupEnd() {
  trap_ = TrapState::kHandling;
  console_.writeStandardOutput("*Break*");
  closeAllReporting();
  exitToMain();
}

void ProgramFrame::exitKeyWait() {
  if (console_.inputRedirected() || console_.outputRedirected() || keyboard_.ended()) return;
  console_.writeStandardOutput("\r\nHit any key to return to system");
  session_.sleepMs(kExitPauseMs);
  // Keys typed before or during the pause are dropped, so they cannot dismiss the prompt unseen.
  keyboard_.discard();
  for (;;) {
    // Requests are taken before the key because popKey gives nothing while one is pending.
    const Requests requests = keyboard_.popRequests();
    if (requests.hangup) break;
    if (requests.stop) suspend();
    if (requests.resize) console_.repaintAll();
    if (keyboard_.popKey() || requests.breakKey) break;
    keyboard_.waitForInput();
  }
  console_.writeStandardOutput("\r\n");
}

void ProgramFrame::handBack() {
  console_.handBack();
  session_.handBack();
}

void ProgramFrame::suspend() {
  // The terminal goes back before the stop and is taken again before the console resumes using it.
  handBack();
  session_.suspend();
  session_.takeBack();
  console_.resume();
}

// What the terminal itself asks for acts at every check, within an entry too.
void ProgramFrame::actOnTerminal(const Requests& requests) {
  // A hang-up does not return, so a stop or resize that came with it is dropped.
  if (requests.hangup) hangupEnd();
  if (requests.stop) suspend();
  if (requests.resize) console_.repaintAll();
}

void ProgramFrame::checkBreakInEntry(const std::function<void()>& beforeBreak) {
  const Requests requests = keyboard_.popRequests();
  actOnTerminal(requests);
  // Asked twice is asked once, as between checks.
  heldPause_ = heldPause_ || requests.pause;
  heldEcho_ = heldEcho_ || requests.echo;
  if (requests.breakKey) {
    if (beforeBreak) beforeBreak();
    breakSequence();
  }
}

void ProgramFrame::checkBreak(const std::function<void()>& beforeBreak) {
  for (;;) {
    Requests requests = keyboard_.popRequests();
    requests.pause = requests.pause || std::exchange(heldPause_, false);
    requests.echo = requests.echo || std::exchange(heldEcho_, false);
    actOnTerminal(requests);
    if (requests.echo) console_.setPrinterEcho(!console_.printerEcho());
    if (requests.pause) {
      // One request both starts and ends a pause: while paused, the watcher reports an ordinary
      // key as a pause request.
      keyboard_.setPaused(!keyboard_.paused());
    }
    if (requests.breakKey) {
      // A paused watcher swallows keys, and exitKeyWait would then get none.
      keyboard_.setPaused(false);
      if (beforeBreak) beforeBreak();
      breakSequence();
    }
    if (!keyboard_.paused()) return;
    // Output so far is shown before the wait blocks.
    console_.flush();
    keyboard_.waitForInput();
  }
}

void ProgramFrame::exitToMain() {
  handBack();
  throw ProgramExit{};
}

}  // namespace kromatik
