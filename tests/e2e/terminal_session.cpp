/*
 * Starts a program either on a pseudo-terminal or with plain redirected streams, and lets the
 * caller feed it input and collect its output and exit status. On a terminal, pump is the one
 * place that reads the program's output: it keeps the raw bytes and hands them to the emulator,
 * whose answers go back through the same master side at once or from a timed queue. Nothing runs
 * in the background, so the screen, the cursor and the queue move on only while a wait, a settle
 * or a blocked send is pumping. An exit status is kept once collected, because a child can be
 * waited for only once.
 */
#include "tests/e2e/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <termios.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace kromatik::e2e {

namespace {

// The polling pace of reap for runs without a terminal. A signal may cut the sleep short, which
// only makes the next check come sooner.
void shortSleep() {
  timespec pause{0, 5'000'000};
  nanosleep(&pause, nullptr);
}

// Deadlines and the due times in lateAnswers_ are values of this clock, which does not jump when
// the wall clock is set.
long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void appendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // For example U+2588 gives E2 96 88: its top four bits are 2, the middle six 0x16 and the low
    // six 0x08.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A launch made ready in full before the child is started, as a child that
// shares this process's memory (vfork) may call only what a signal handler
// may: no setenv, no allocation.
struct PreparedLaunch {
  explicit PreparedLaunch(const Launch& launch)
      : program(launch.program.empty() ? programPath() : launch.program), directory(launch.directory) {
    // The defaults stand first so that the launch can override them: with TERM=vt100 added, the
    // loop below finds a later TERM, drops xterm-256color and keeps vt100.
    std::vector<std::pair<std::string, std::string>> settings = {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}};
    settings.insert(settings.end(), launch.environment.begin(), launch.environment.end());
    // Filters only what is inherited. LC_ALL would win over the LANG set here, and
    // KROMATIK_PRINTER would carry the caller's own setting into the run; a launch that names
    // either still gets it through settings.
    const auto setHere = [&](std::string_view entry) {
      const std::string_view name = entry.substr(0, entry.find('='));
      if (name == "LC_ALL" || name == "KROMATIK_PRINTER") return true;
      for (const auto& [setting, value] : settings)
        if (setting == name) return true;
      return false;
    };
    for (char** entry = environ; *entry; ++entry)
      if (!setHere(*entry)) environment.emplace_back(*entry);
    for (std::size_t i = 0; i < settings.size(); ++i) {
      bool later = false;  // a name set twice takes its last value
      for (std::size_t j = i + 1; j < settings.size(); ++j) later |= settings[j].first == settings[i].first;
      if (!later) environment.push_back(settings[i].first + "=" + settings[i].second);
    }
    arguments.push_back(program);
    arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
    // Pointers are taken only when the vector of strings is complete, as growing it could move the
    // strings and leave argv dangling. The same goes for envp.
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
  }

  std::string program, directory;
  std::vector<std::string> arguments, environment;
  // These point into arguments and environment, so neither may change after the constructor, and a
  // copied PreparedLaunch would still point into the original's strings.
  std::vector<char*> argv, envp;
};

// In the child: the launch's folder and signals, the clock stamped where
// asked (where a start-up measurement starts), then the exec.
[[noreturn]] void execPrepared(const PreparedLaunch& launch, volatile long long* clock = nullptr) {
  // The statuses follow the shell's custom: 126 here, 127 when the exec fails. _exit skips the
  // exit handlers and stream flushing, which belong to the parent whose memory a vfork child
  // shares.
  if (!launch.directory.empty() && chdir(launch.directory.c_str()) != 0) _exit(126);
  // An ignored signal stays ignored across an exec, so without this the program would inherit
  // whatever the test runner ignores. SIGKILL and SIGSTOP cannot be changed, and their calls
  // simply fail.
  for (int sig = 1; sig < 32; ++sig) signal(sig, SIG_DFL);
  if (clock) {
    timespec now{};
    // Stamped after the folder and signals are dealt with, so that their time is not counted as
    // the program's start.
    clock_gettime(CLOCK_MONOTONIC, &now);
    *clock = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  }
  // A name without a slash, such as "sh", is looked up in this process's PATH, not in the one in
  // envp. The call returns only on failure.
  execvpe(launch.program.c_str(), launch.argv.data(), launch.envp.data());
  _exit(127);
}

// In a forked child, which may allocate.
[[noreturn]] void execProgram(const Launch& launch) { execPrepared(PreparedLaunch(launch)); }

// The child of a session: the pty's slave as its controlling terminal and
// its three streams, then the launch.
[[noreturn]] void startOnTerminal(const PreparedLaunch& launch, int master, int slave, volatile long long* clock) {
  // Must come before TIOCSCTTY: only a session leader that has no controlling terminal yet can
  // take one.
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  for (int fd = 0; fd <= 2; ++fd) dup2(slave, fd);
  // A slave that already is one of the three streams has to stay open.
  if (slave > 2) close(slave);
  close(master);
  execPrepared(launch, clock);
}

// A death by signal is told as a shell tells it: SIGSEGV, 11, becomes 139. waitpid is not asked
// for stopped children here, so a status is either an exit or a signal.
int decodeStatus(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

// Reaps the child if it has ended; keeps calling meanwhile until the deadline.
std::optional<int> reap(pid_t pid, long long deadline, const std::function<void()>& meanwhile) {
  for (;;) {
    int raw = 0;
    // Comes before the deadline check, so a child that has already ended is collected even with a
    // timeout of 0.
    if (waitpid(pid, &raw, WNOHANG) == pid) return decodeStatus(raw);
    if (nowMs() > deadline) return std::nullopt;
    meanwhile();
  }
}

}  // namespace

std::string programPath() { return KROMATIK_BINARY; }

void execLaunch(const Launch& launch) { execProgram(launch); }

long cpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), {});
  // The command name stands in parentheses and may itself hold spaces or a ')', so the fields are
  // counted from the last ')'. Two characters on is field 3, the state, which is why the loop
  // starts at 3.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; fields >> field && i <= 15; ++i)
    if (i >= 14) ticks += std::stol(field);  // utime and stime
  return ticks;
}

TerminalSession::TerminalSession(const Launch& launch)
    : rows_(launch.rows), columns_(launch.columns), answers_(launch.emulatorAnswers),
      answerDelayMs_(launch.answerDelayMs), answerSplitMs_(launch.answerSplitMs) {
  if (!launch.backgroundErase) withoutErase_.emplace();
  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // libvterm keeps the pointer, so the table must outlive the constructor. Every session shares it
  // and is told apart by the user pointer.
  static VTermScreenCallbacks callbacks{};
  callbacks.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
    return onTermProp(prop, value, user);
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);
  // Fed in before the output callback is set and while master_ is still -1, so no answer it draws
  // can reach the program.
  if (!launch.terminalSetup.empty()) vterm_input_write(vt_, launch.terminalSetup.data(), launch.terminalSetup.size());
  vterm_output_set_callback(
      vt_,
      [](const char* bytes, size_t length, void* user) {
        auto* self = static_cast<TerminalSession*>(user);
        if (!self->answers_) return;
        if (self->answerDelayMs_ > 0 || self->answerSplitMs_ > 0) {
          // A link delays bytes but never reorders them: nothing goes
          // before what went into it earlier.
          const auto queue = [&](long long due, std::string piece) {
            // With a delay of 1200 and a split of 300, an answer at time 0 is due at 1200 and
            // 1500; a second one at time 0 is raised from 1200 to 1500. The queue thus stays
            // sorted by due time, and sendDueAnswers need look only at its front.
            if (!self->lateAnswers_.empty()) due = std::max(due, self->lateAnswers_.back().first);
            self->lateAnswers_.emplace_back(due, std::move(piece));
          };
          const long long at = nowMs() + self->answerDelayMs_;
          // When nothing is to be split, cut equals length and the whole answer goes in as one
          // piece.
          const std::size_t cut = self->answerSplitMs_ > 0 && length > 1 && bytes[0] == '\x1b' ? 1 : length;
          queue(at, std::string(bytes, cut));
          if (cut < length) queue(at + self->answerSplitMs_, std::string(bytes + cut, length - cut));
          return;
        }
        [[maybe_unused]] ssize_t n = write(self->master_, bytes, length);
      },
      this);

  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows_);
  ws.ws_col = static_cast<unsigned short>(columns_);
  void* clock = mmap(nullptr, sizeof(long long), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (clock == MAP_FAILED) throw std::runtime_error("mmap failed");
  // Stays 0 until the child stamps it, and for good if the child could not enter its folder.
  execNs_ = static_cast<volatile long long*>(clock);
  *execNs_ = 0;
  const PreparedLaunch prepared(launch);
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) {
    munmap(clock, sizeof(long long));
    throw std::runtime_error("openpty failed");
  }
  // Children started later must not inherit the master: a copy left open in one of them would keep
  // this terminal alive after hangUp.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  // vfork: the child copies none of this process's memory, so its exec has
  // none to throw away, which would add to every start-up measured alike.
  pid_ = vfork();
  if (pid_ == 0) startOnTerminal(prepared, master_, slave, execNs_);
  // vfork has held this process until the child's exec or exit, so the child has its own copies by
  // now. With this one closed, reads of the master fail once the program's side is closed
  // everywhere.
  close(slave);
  if (pid_ < 0) {
    munmap(clock, sizeof(long long));
    throw std::runtime_error("vfork failed");
  }
  // Lets send see a full terminal as EAGAIN instead of blocking in write.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

TerminalSession::~TerminalSession() {
  // Once the status is collected the pid may belong to another process, so it is signalled only
  // before that. SIGKILL also ends a child that is stopped.
  if (!status_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    int raw = 0;
    waitpid(pid_, &raw, 0);
  }
  if (master_ >= 0) close(master_);
  vterm_free(vt_);
  munmap(const_cast<long long*>(execNs_), sizeof(long long));
}

// Takes int and void* because the header only declares libvterm's types forward. VTermValue is a
// union, so only the member that belongs to prop may be read.
int TerminalSession::onTermProp(int prop, void* value, void* user) {
  auto* self = static_cast<TerminalSession*>(user);
  auto* v = static_cast<VTermValue*>(value);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = v->boolean;
  if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape_ = v->number;
  if (prop == VTERM_PROP_CURSORBLINK) self->cursorBlink_ = v->boolean;
  return 1;
}

void TerminalSession::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      // The program may be blocked writing its own output and so not be reading keys. Taking that
      // output in lets both sides go on; merely retrying could wait forever.
      pump(10);
      continue;
    }
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void TerminalSession::sendDueAnswers() {
  while (!lateAnswers_.empty() && lateAnswers_.front().first <= nowMs()) {
    [[maybe_unused]] ssize_t n = write(master_, lateAnswers_.front().second.data(), lateAnswers_.front().second.size());
    lateAnswers_.erase(lateAnswers_.begin());
  }
}

// One step of the session: sends the answers that are due, then takes in at most one chunk of
// output. True means output came; false covers a timeout, a closed terminal and a wake for a due
// answer alike.
bool TerminalSession::pump(int timeoutMs) {
  if (master_ < 0) return false;
  sendDueAnswers();
  // Wakes in time for the next answer: with 150 ms asked for and an answer due in 40, the poll
  // lasts 40, and an overdue one makes it 0. False can therefore come before timeoutMs is over.
  if (!lateAnswers_.empty())
    timeoutMs = static_cast<int>(std::clamp<long long>(lateAnswers_.front().first - nowMs(), 0, timeoutMs));
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  char buffer[4096];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;
  output_.append(buffer, static_cast<std::size_t>(n));
  lastOutputNs_ = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch()).count();
  if (withoutErase_) {
    // Only the emulator gets the filtered bytes; output_ above holds what the program really
    // wrote. Feeding the emulator may call the output callback, which writes or queues an answer
    // from within this call.
    const std::string shown = (*withoutErase_)(std::string_view(buffer, static_cast<std::size_t>(n)));
    vterm_input_write(vt_, shown.data(), shown.size());
  } else {
    vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
  }
  return true;
}

bool TerminalSession::waitUntil(const std::function<bool()>& condition, int timeoutMs) {
  const long long deadline = nowMs() + timeoutMs;
  while (!condition()) {
    const long long left = deadline - nowMs();
    if (left <= 0) return false;
    // Short slices, so that a condition that does not hang on output, such as the state of a
    // process, is also checked again every 20 ms or so.
    pump(static_cast<int>(std::min<long long>(left, 20)));
  }
  return true;
}

bool TerminalSession::waitForRow(int r, std::string_view text, int timeoutMs) {
  // The whole row must match, so "?" does not match a row reading "? abc".
  return waitUntil([&] { return row(r) == text; }, timeoutMs);
}

bool TerminalSession::waitForScreenText(std::string_view text, int timeoutMs) {
  return waitUntil([&] { return screenText().find(text) != std::string::npos; }, timeoutMs);
}

void TerminalSession::settle(int quietMs, int timeoutMs) {
  const long long deadline = nowMs() + timeoutMs;
  // Each chunk of output starts the quiet time afresh: with 150 ms, output at 0, 100 and 200 ends
  // the wait at about 350. The deadline is checked between pumps, so the last one may run past it.
  while (nowMs() < deadline && pump(quietMs)) {
  }
}

std::string TerminalSession::row(int r) const {
  std::string text;
  for (int c = 0; c < columns_; ++c) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{r - 1, c}, &cell);
    if (cell.width == 0) continue;
    // An empty cell holds 0 and becomes a space, which keeps the columns in place. Only a cell's
    // first code point is taken, so combining marks are left out.
    appendUtf8(text, cell.chars[0] ? cell.chars[0] : ' ');
  }
  // On a blank row find_last_not_of gives npos, and adding 1 wraps to 0, so the result is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string TerminalSession::screenText() const {
  std::string text;
  for (int r = 1; r <= rows_; ++r) text += row(r) + "\n";
  return text;
}

std::pair<int, int> TerminalSession::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.row + 1, pos.col + 1};
}

std::pair<int, int> TerminalSession::cellColours(int r, int c) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{r - 1, c - 1}, &cell);
  const int fg = VTERM_COLOR_IS_INDEXED(&cell.fg) ? cell.fg.indexed.idx : -1;
  const int bg = VTERM_COLOR_IS_INDEXED(&cell.bg) ? cell.bg.indexed.idx : -1;
  return {fg, bg};
}

long TerminalSession::background(int r, int c) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{r - 1, c - 1}, &cell);
  // Palette colours come out negative and cannot be mistaken for RGB: index 0 gives -1, while RGB
  // black gives 0.
  if (VTERM_COLOR_IS_INDEXED(&cell.bg)) return -1 - cell.bg.indexed.idx;
  return cell.bg.rgb.red << 16 | cell.bg.rgb.green << 8 | cell.bg.rgb.blue;
}

bool TerminalSession::defaultBackground(int r, int c) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{r - 1, c - 1}, &cell);
  return VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
}

std::optional<int> TerminalSession::waitForExit(int timeoutMs) {
  if (!status_) {
    // Pumping while waiting matters: a program whose output nobody takes can block on a full
    // terminal and never end, and answers held back would not go out.
    status_ = reap(pid_, nowMs() + timeoutMs, [this] { pump(10); });
    // The program's last bytes may still lie in the terminal after it was reaped, so they are read
    // until 20 ms bring nothing more.
    while (status_ && pump(20)) {
    }
  }
  return status_;
}

std::string TerminalSession::leftForTheShell() {
  for (const auto& [due, bytes] : lateAnswers_) [[maybe_unused]] ssize_t n = write(master_, bytes.data(), bytes.size());
  lateAnswers_.clear();
  // O_NOCTTY keeps the terminal from becoming this process's own, and O_NONBLOCK makes the read
  // loop end when the queue is empty instead of waiting for input.
  const int slave = open(ptsname(master_), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (slave < 0) return "(the terminal could not be opened)";
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);  // what is queued, whole lines or not
  tcsetattr(slave, TCSANOW, &raw);
  std::string left;
  char chunk[4096];
  for (ssize_t n; (n = read(slave, chunk, sizeof chunk)) > 0;) left.append(chunk, static_cast<std::size_t>(n));
  close(slave);
  return left;
}

void TerminalSession::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  // The kernel sends SIGWINCH to the foreground process group when the size really changes. The
  // repaint is taken in by a later pump, when the emulator already has the new size.
  ioctl(master_, TIOCSWINSZ, &ws);
}

void TerminalSession::hangUp() {
  close(master_);
  // Makes pump return false at once and keeps the destructor from closing the descriptor number a
  // second time.
  master_ = -1;
}

Transcript runRedirected(const Launch& launch, std::string_view input, int timeoutMs) {
  TempDirectory scratch;
  const std::string inputPath = scratch.write("input", std::string(input));
  const std::string outputPath = scratch.path() + "/output";
  const std::string errorPath = scratch.path() + "/errors";
  // fork rather than vfork, as the child goes on to open files and build its PreparedLaunch, which
  // allocates. Files in place of pipes mean that the program never waits for a reader.
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal: nothing but the streams
    const int in = open(inputPath.c_str(), O_RDONLY);
    const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execProgram(launch);
  }
  Transcript transcript;
  std::optional<int> status = reap(pid, nowMs() + timeoutMs, [] { shortSleep(); });
  if (!status) {
    // A run past its time is killed and normally reports 128 + 9 = 137; -1 is left for a child
    // that could not be collected even then.
    kill(pid, SIGKILL);
    status = reap(pid, nowMs() + 10000, [] { shortSleep(); });
  }
  transcript.status = status.value_or(-1);
  transcript.output = scratch.read("output");
  transcript.errors = scratch.read("errors");
  return transcript;
}

RedirectedRun::RedirectedRun(const Launch& launch) {
  char pattern[] = "/tmp/krXXXXXX";
  const int out = mkstemp(pattern);
  // Taken after mkstemp, which has put the real name in place of the Xs.
  outputPath_ = pattern;
  int pipeFds[2];
  if (out < 0 || pipe(pipeFds) != 0) throw std::runtime_error("cannot set up a redirected run");
  pid_ = fork();
  if (pid_ == 0) {
    setsid();
    dup2(pipeFds[0], 0);
    dup2(out, 1);
    // A copy of the write end kept by the child would hold its own standard input open, and
    // closeInput could never bring it the end of input.
    close(pipeFds[1]);
    execProgram(launch);
  }
  close(pipeFds[0]);
  close(out);
  input_ = pipeFds[1];
}

RedirectedRun::~RedirectedRun() {
  if (!status_) {
    kill(pid_, SIGKILL);
    int raw = 0;
    waitpid(pid_, &raw, 0);
  }
  closeInput();
  unlink(outputPath_.c_str());
}

void RedirectedRun::send(std::string_view bytes) {
  [[maybe_unused]] ssize_t n = write(input_, bytes.data(), bytes.size());
}

void RedirectedRun::closeInput() {
  if (input_ >= 0) close(input_);
  // Makes a second call do nothing, as when the destructor follows a test that has already closed
  // the input.
  input_ = -1;
}

std::optional<int> RedirectedRun::waitForExit(int timeoutMs) {
  if (!status_) status_ = reap(pid_, nowMs() + timeoutMs, [] { shortSleep(); });
  return status_;
}

std::string RedirectedRun::output() const {
  // Opened anew at each call, so it may be read during the run and then shows what the program has
  // written so far.
  std::ifstream in(outputPath_, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TempDirectory::TempDirectory() {
  char pattern[] = "/tmp/krXXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  // A test may have taken away write access to the folder, without which its entries cannot be
  // removed. The error_code forms keep a failure from throwing out of the destructor.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDirectory::write(const std::string& name, const std::string& bytes) const {
  const std::string path = path_ + "/" + name;
  // The temporary stream is closed at the end of this statement, so the bytes are in the file
  // before the path is returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string TempDirectory::read(const std::string& name) const {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path_ + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> TempDirectory::names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
  // A directory is listed in no particular order, so sorting is what lets tests compare the names.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kromatik::e2e
