// Runs the real program under a pseudo-terminal whose output feeds a real
// terminal emulator (libvterm), so tests can type keys and read the screen
// as a person sees it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/without_background_erase.h"

struct VTerm;
struct VTermScreen;

namespace kromatik::e2e {

struct Launch {
  Launch(std::vector<std::string> args = {}, std::string dir = {}) : arguments(std::move(args)), directory(std::move(dir)) {}
  Launch& with(std::string name, std::string value) {
    environment.emplace_back(std::move(name), std::move(value));
    return *this;
  }
  Launch& size(int r, int c) {
    rows = r;
    columns = c;
    return *this;
  }

  std::string program;  // empty: kromatik itself
  std::string terminalSetup;  // bytes the terminal takes in before the program starts
  std::vector<std::string> arguments;
  std::string directory;
  std::vector<std::pair<std::string, std::string>> environment;
  int rows = 25;
  int columns = 80;
  bool emulatorAnswers = true;  // the emulator's own answers to questions reach the program
  int answerDelayMs = 0;        // and come this late, as over a slow link
  int answerSplitMs = 0;        // and each cut after its ESC, the rest this much later
  bool backgroundErase = true;  // the emulator erases with the background set (GNU screen does not)
};

class TerminalSession {
 public:
  explicit TerminalSession(const Launch& launch);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  void send(std::string_view bytes);
  // Feeds the program's output to the emulator until the condition holds;
  // false when the deadline passed first.
  bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
  bool waitForRow(int row, std::string_view text, int timeoutMs = 5000);
  bool waitForScreenText(std::string_view text, int timeoutMs = 5000);
  // Waits until the program has written nothing for quietMs.
  void settle(int quietMs = 150, int timeoutMs = 5000);

  // Row text, 1-based, trailing blanks removed.
  std::string row(int row) const;
  std::string screenText() const;
  // 1-based row and column.
  std::pair<int, int> cursor() const;
  bool cursorVisible() const { return cursorVisible_; }
  int cursorShape() const { return cursorShape_; }
  bool cursorBlinks() const { return cursorBlink_; }
  // Palette indexes of a cell's colours (-1 when not indexed).
  std::pair<int, int> cellColours(int row, int column) const;
  // A cell's background as 0xRRGGBB, or -1 - index for a palette colour.
  long background(int row, int column) const;
  // Whether the cell shows the terminal's own background, no colour set.
  bool defaultBackground(int row, int column) const;
  const std::string& output() const { return output_; }
  // When the last byte of output arrived (steady clock, nanoseconds).
  long long lastOutputNs() const { return lastOutputNs_; }
  // When the child was about to exec the program (the same clock).
  long long execNs() const { return *execNs_; }

  // The exit status once the program has ended, or nothing at the deadline.
  std::optional<int> waitForExit(int timeoutMs = 5000);
  // Whether answers held back (answerDelayMs, answerSplitMs) are still to go.
  bool answersPending() const { return !lateAnswers_.empty(); }
  // After the program ended: the answers still held go now, and what the
  // terminal holds unread is what the shell would read next.
  std::string leftForTheShell();
  pid_t pid() const { return pid_; }
  // The terminal's own side, as a shell sets its modes through it.
  int masterFd() const { return master_; }
  void resize(int rows, int columns);
  // Closes the terminal's master side: the program's terminal goes away.
  void hangUp();

 private:
  bool pump(int timeoutMs);
  static int onTermProp(int prop, void* value, void* user);

  int master_ = -1;
  pid_t pid_ = -1;
  std::optional<int> status_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string output_;
  long long lastOutputNs_ = 0;
  // Where the child stamps the clock before its exec: shared memory, which
  // wakes no one (a pipe would wake this process, which then took the CPU
  // from the child's start and put that time on every start-up alike).
  volatile long long* execNs_ = nullptr;
  bool cursorVisible_ = true;
  int cursorShape_ = 0;
  bool cursorBlink_ = true;
  int rows_;
  int columns_;
  bool answers_ = true;
  int answerDelayMs_ = 0;
  int answerSplitMs_ = 0;
  std::optional<WithoutBackgroundErase> withoutErase_;
  std::vector<std::pair<long long, std::string>> lateAnswers_;  // due time (ms), bytes
  void sendDueAnswers();
};

struct Transcript {
  int status = -1;
  std::string output;
  std::string errors;  // standard error
};

// Runs the program with standard input from the given bytes and standard
// output into the transcript, with no terminal at all.
Transcript runRedirected(const Launch& launch, std::string_view input, int timeoutMs = 10000);

// A run with standard input from a pipe the test holds open and standard
// output into a file, with no terminal.
class RedirectedRun {
 public:
  explicit RedirectedRun(const Launch& launch);
  ~RedirectedRun();
  void send(std::string_view bytes);
  void closeInput();
  std::optional<int> waitForExit(int timeoutMs = 5000);
  std::string output() const;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  std::string outputPath_;
  std::optional<int> status_;
};

// A fresh directory with a short name under /tmp, removed at the end.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  const std::string& path() const { return path_; }
  std::string write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  // The names in it, sorted.
  std::vector<std::string> names() const;

 private:
  std::string path_;
};

std::string programPath();

// Runs the launch's program in this process, set up as every run here is:
// for a test that forks and places the standard streams itself.
[[noreturn]] void execLaunch(const Launch& launch);

// Clock ticks of CPU (user and system) the process has used so far.
long cpuTicks(pid_t pid);

}  // namespace kromatik::e2e
