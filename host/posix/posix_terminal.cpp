#include "host/posix/posix_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <string>

#include "core/ascii.h"
#include "host/posix/posix_signals.h"
#include "host/posix/colour_depth.h"
#include "host/posix/locale_charset.h"
#include "host/posix/terminal_description.h"

namespace kromatik {

namespace {

constexpr int kCursorReplyWaitMs = 200;
// How long after its questions the terminal's answers may still come, over
// a slow link too: until then an ESC waits for the rest of its sequence
// while an answer is owed, and the end waits for the device attributes'
// answer, which every terminal that answers anything sends, and last. A
// terminal that has not answered in that time answers nothing.
constexpr int kLastAnswersWaitMs = 5000;

constexpr int kEndingWriteWaitMs = 100;

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t chunk = bytes.size();
    if (endingSignalCame()) {
      // The program is ending: a reader that stalled must not keep it alive.
      // A pipe that polls writable takes PIPE_BUF bytes without blocking.
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, kEndingWriteWaitMs) <= 0 || !(p.revents & POLLOUT)) return;
      chunk = std::min<std::size_t>(chunk, PIPE_BUF);
    }
    const ssize_t n = write(fd, bytes.data(), chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal or the stream is gone: nothing to do
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

long long monotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// Whether two descriptors are on one terminal: then what is asked on one
// is answered on the other.
bool sameTerminal(int a, int b) {
  struct stat first {}, second {};
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && S_ISCHR(first.st_mode) && S_ISCHR(second.st_mode) &&
         first.st_rdev == second.st_rdev;
}

// GNU screen (not tmux, which also names itself screen) prints the body of
// a DCS question as text on the terminal outside.
bool insideGnuScreen(const char* term) {
  const char* sty = std::getenv("STY");
  if (sty && *sty) return true;
  const char* tmux = std::getenv("TMUX");
  return term && std::strncmp(term, "screen", 6) == 0 && !(tmux && *tmux);
}

}  // namespace

PosixTerminal::PosixTerminal() {
  const char* term = std::getenv("TERM");
  // A dumb terminal cannot place a cursor: it is written to as redirected
  // output is, in plain lines, and never painted on.
  dumb_ = !term || !*term || std::strcmp(term, "dumb") == 0;
  inputTty_ = isatty(STDIN_FILENO) == 1;
  outputTty_ = isatty(STDOUT_FILENO) == 1 && !dumb_;
  if (outputTty_) {
    screenFd_ = STDOUT_FILENO;
  } else if (!dumb_) {
    screenFd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    ownScreenFd_ = screenFd_ >= 0;
  }
  traits_.utf8 = localeIsUtf8();
  traits_.colours = declaredColours(term);
  traits_.linuxConsole = term && std::strncmp(term, "linux", 5) == 0;
  // The keys come from the terminal painted on: it answers questions there,
  // and its keypad mode decides what they send.
  const bool keysFromScreen = inputTty_ && screenFd_ >= 0 && sameTerminal(STDIN_FILENO, screenFd_);
  traits_.asksCursor = keysFromScreen && !insideGnuScreen(term);
  keyboard_ = std::make_unique<VtKeyboard>(static_cast<ByteSource&>(*this), traits_.utf8);
  // Read only where there is a screen to paint: redirected output without a
  // terminal needs nothing of it.
  if (std::optional<TerminalDescription> description =
          dumb_ || screenFd_ < 0 ? std::nullopt : describeTerminal(term)) {
    traits_.backgroundErase = description->backgroundErase;
    traits_.insertDelete = description->insertDelete;
    traits_.consoleColours = description->colours >= 8;
    if (!traits_.consoleColours) traits_.colours = ColourDepth::kNone;  // no swatch either
    traits_.cursorVisibility = description->cursorVisibility;
    traits_.cursorStyle = description->cursorStyle;
    traits_.cursorColour = description->cursorColour;
    // Asked where the entry says the cursor can be set, or describes a
    // terminal of 256 colours or more (kitty's and rxvt-unicode's entries
    // leave Ss out, and the terminals answer or ignore the questions);
    // never an entry of the old terminals (vt100, vt220, ansi).
    traits_.asksCursor = traits_.asksCursor &&
                         (description->cursorStyle || description->cursorColour || description->colours >= 256);
    if (keysFromScreen) {
      traits_.keypadOn = description->keypadOn;
      traits_.keypadOff = description->keypadOff;
      keyboard_->describe(std::move(description->keys));
    }
  }
  screen_ = std::make_unique<VtScreen>(traits_, static_cast<VtScreen::Port&>(*this));
  emergency_ = screen_->emergencyRestore();
  installSignalHandlers();
  enterRawMode();
}

PosixTerminal::~PosixTerminal() {
  handBack();
  if (ownScreenFd_) close(screenFd_);
}

void PosixTerminal::enterRawMode() {
  modeFd_ = inputTty_ ? STDIN_FILENO : screenFd_;
  if (modeFd_ < 0 || tcgetattr(modeFd_, &saved_) != 0) return;
  termios raw = saved_;
  if (inputTty_) {
    // Every key as it is pressed: no line editing, no echo, no signals from
    // keys (Ctrl+C is a key here), no flow control, no CR translation.
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cflag |= CS8;
  } else {
    // Keys are not read from this terminal: keep them off the screen, but let
    // the interrupt key make its break signal.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
  }
  // Output goes out as it is sent when this is the terminal painted on: the
  // painter writes its own CR LF.
  if (modeFd_ == screenFd_ || (inputTty_ && (outputTty_ || dumb_))) raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // Armed before the terminal changes: a fatal signal at any moment after
  // finds the settings to put back (one before it finds them as they are).
  raw_ = true;
  armEmergencyRestore();
  if (tcsetattr(modeFd_, TCSANOW, &raw) != 0) {  // nothing of ours is out yet to drain
    raw_ = false;
    kromatik::setEmergencyRestore(-1, nullptr, "");
    return;
  }
  rawSettings_ = raw;
}

void PosixTerminal::armEmergencyRestore() {
  if (raw_) kromatik::setEmergencyRestore(screenFd_ >= 0 ? screenFd_ : modeFd_, &saved_, emergency_.c_str());
}

void PosixTerminal::armFirstWait() {
  if (std::exchange(firstWaitArmed_, true)) return;
  openSignalWake();
  installHeldSignalHandlers();
  openEmergencyDescription();
}

void PosixTerminal::showScreen(const ScreenModel& model, bool cursorVisible, CursorShape shape) {
  if (screenFd_ < 0) return;
  screen_->show(model, cursorVisible, shape);
  if (askedAtMs_ == 0 && screen_->awaitingReplies()) askedAtMs_ = monotonicMs();  // the questions are out
  if (!pendingBells_.empty()) write({});
  if (std::string restore = screen_->emergencyRestore(); restore != emergency_) {
    emergency_ = std::move(restore);
    armEmergencyRestore();
  }
}

void PosixTerminal::handBackScreen(const ScreenModel& model) {
  if (screenFd_ < 0) return;
  // The answers about the cursor may still be on their way in, over a
  // slow link too: take them in, up to the device attributes that end
  // them, while they may still come (keys typed meanwhile are dropped:
  // they came after the quit), so that the cursor is given back as it
  // was and nothing reaches the shell.
  const long long deadline = askedAtMs_ + kLastAnswersWaitMs;
  for (std::vector<Key> dropped; screen_->awaitingReplies();) {
    const long long left = deadline - monotonicMs();
    if (left <= 0 || readKeys(dropped, static_cast<int>(left)) == InputEvent::kEnd) break;
  }
  screen_->handBack(model);
}

void PosixTerminal::handBack() {
  if (!raw_) return;
  tcsetattr(modeFd_, TCSADRAIN, &saved_);
  raw_ = false;
  kromatik::setEmergencyRestore(-1, nullptr, "");
}

void PosixTerminal::takeBack() { enterRawMode(); }

void PosixTerminal::retakeAfterStop() {
  // Only in the foreground: a program continued in the background leaves
  // the terminal to the shell until fg continues it again.
  if (!raw_ || tcgetpgrp(modeFd_) != getpgrp()) return;
  tcsetattr(modeFd_, TCSADRAIN, &rawSettings_);
  screen_->forget();
}

void PosixTerminal::beginEnding() { markEnding(); }

void PosixTerminal::endAsAsked() { endAsSignalled(); }

void PosixTerminal::suspend() {
  kill(getpid(), SIGSTOP);  // returns once the process is continued
  popContinued();          // asked for: the caller takes the terminal back
}

void PosixTerminal::sleepMs(int ms) { sleepWhole(ms); }

long long PosixTerminal::nowMs() { return monotonicMs(); }

ScreenSize PosixTerminal::screenSize() {
  winsize ws{};
  if (screenFd_ >= 0 && ioctl(screenFd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    return {ws.ws_row, ws.ws_col};
  return {};
}

void PosixTerminal::write(std::string_view bytes) {
  if (screenFd_ < 0) return;
  if (pendingBells_.empty()) return writeAll(screenFd_, bytes);
  writeAll(screenFd_, std::exchange(pendingBells_, {}) + std::string(bytes));
}

void PosixTerminal::writeStream(std::string_view bytes) { writeAll(STDOUT_FILENO, bytes); }

void PosixTerminal::bell() {
  if (dumb_ && isatty(STDOUT_FILENO) == 1)
    writeStream("\a");  // a dumb terminal still rings
  else if (outputTty_)
    pendingBells_ += '\a';  // rings with the next refresh, in its one write: a paste costs no write a key
  else
    write("\a");
}

std::optional<CursorPosition> PosixTerminal::askCursor() {
  if (screenFd_ < 0 || !inputTty_) return std::nullopt;
  write("\x1b[6n");
  return keyboard_->awaitPosition(kCursorReplyWaitMs, typedWhileAsking_);
}

InputEvent PosixTerminal::readKeys(std::vector<Key>& keys, int timeoutMs) {
  if (!typedWhileAsking_.empty()) {
    keys.insert(keys.end(), typedWhileAsking_.begin(), typedWhileAsking_.end());
    typedWhileAsking_.clear();
    return InputEvent::kInput;
  }
  keyboard_->answersAwaitedUntil(screen_->awaitingReplies() ? askedAtMs_ + kLastAnswersWaitMs : 0);
  const InputEvent event = keyboard_->readKeys(keys, timeoutMs);
  for (const TerminalReply& reply : keyboard_->popReplies()) screen_->takeReply(reply);
  return event;
}

InputEvent PosixTerminal::readBytes(std::uint8_t* buffer, int capacity, int& count, int timeoutMs) {
  count = 0;
  if (timeoutMs != 0) armFirstWait();  // the first wait: the first screen is out
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signalWakeFd(), POLLIN, 0}};
  const int ready = poll(fds, 2, timeoutMs);
  if (ready > 0 && (fds[1].revents & POLLIN)) {
    drainSignalWake();  // before the flags are taken
    return InputEvent::kNothing;
  }
  if (ready <= 0) return InputEvent::kNothing;
  if (fds[0].revents & POLLNVAL) return InputEvent::kEnd;
  const ssize_t n = read(STDIN_FILENO, buffer, static_cast<std::size_t>(capacity));
  if (n > 0) {
    count = static_cast<int>(n);
    return InputEvent::kInput;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return InputEvent::kNothing;
  return InputEvent::kEnd;
}

void PosixTerminal::discardInput() {
  typedWhileAsking_.clear();
  if (inputTty_) tcflush(STDIN_FILENO, TCIFLUSH);
}

unsigned PosixTerminal::popEvents() {
  if (popContinued()) retakeAfterStop();
  return popRaisedSignals();
}

}  // namespace kromatik
