// What the console, the keyboard and the frame need of the host, part by
// part: keys in, screen out, the stream for redirected use, the events, and
// the session. Platform-neutral: a VT terminal on POSIX is one host, the
// Windows console another. Tests replace them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/key.h"
#include "core/screen_model.h"
#include "core/terminal_traits.h"

namespace kromatik {

// What a read saw.
enum class InputEvent : std::uint8_t { kInput, kNothing, kEnd };

// The platform's events, as bits.
enum HostEvent : unsigned {
  kEventBreak = 1,   // the platform's own Ctrl+Break (SIGINT on POSIX)
  kEventEnd = 2,     // end now, with no key wait: the terminal went away, or
                     // the program was told to end
  kEventResize = 4,  // the window changed its size
  kEventStop = 8,    // the user stops the program until it is continued
};

// Keys in: the keyboard, or redirected standard input as bytes.
class TerminalKeys {
 public:
  TerminalKeys() = default;
  TerminalKeys(const TerminalKeys&) = delete;
  TerminalKeys& operator=(const TerminalKeys&) = delete;
  virtual ~TerminalKeys() = default;

  virtual bool inputIsConsole() const = 0;
  // The keyboard: what it has, as keys, waiting up to timeoutMs (-1: no
  // limit). An event ends the wait at once. kEnd: the terminal has gone.
  virtual InputEvent readKeys(std::vector<Key>& keys, int timeoutMs) = 0;
  // Redirected standard input: its bytes as they are.
  virtual InputEvent readBytes(std::uint8_t* buffer, int capacity, int& count, int timeoutMs) = 0;
  // Drops everything typed ahead.
  virtual void discardInput() = 0;
};

// The platform's events, which end a wait for keys.
class TerminalEvents {
 public:
  virtual ~TerminalEvents() = default;
  // The HostEvent bits raised since the last call.
  virtual unsigned popEvents() = 0;
};

// Screen out: the terminal the console is painted on.
class TerminalScreen {
 public:
  virtual ~TerminalScreen() = default;

  // A terminal to show the screen on (standard output, else the controlling
  // terminal).
  virtual bool hasScreen() const = 0;
  virtual const TerminalTraits& traits() const = 0;
  // Brings the terminal up to date with the model: only what changed, the
  // cursor at the model's cursor, shown or hidden.
  virtual void showScreen(const ScreenModel& model, bool cursorVisible, CursorShape shape) = 0;
  // What the terminal shows is unknown now (its size changed, or it was
  // handed back): the next show paints all.
  virtual void forgetScreen() = 0;
  // Where output that comes before any clear starts: the cursor's place,
  // within the top 25 rows (a taller terminal's text is moved up).
  virtual CursorPosition startPosition() = 0;
  // Leaves the last screen standing, the cursor on a fresh row with its own
  // shape and colour.
  virtual void handBackScreen(const ScreenModel& model) = 0;
  virtual void bell() = 0;
};

// Standard output when it is redirected.
class TerminalStream {
 public:
  virtual ~TerminalStream() = default;
  virtual bool outputIsConsole() const = 0;
  // A failed write is ignored.
  virtual void writeStream(std::string_view bytes) = 0;
};

// The session: the terminal taken and handed back, stops, sleeps, endings.
class TerminalSession {
 public:
  virtual ~TerminalSession() = default;

  // Hands the terminal back as it was found (idempotent), and takes it again.
  virtual void handBack() = 0;
  virtual void takeBack() = 0;
  // Stops the program until the user continues it (job control).
  virtual void suspend() = 0;
  // Waits this long, using no CPU.
  virtual void sleepMs(int ms) = 0;
  // The program ends now (a break it acts on): output gives up instead of
  // blocking on a terminal that does not drain.
  virtual void beginEnding() {}
  // After the terminal was handed back: when the platform told the program
  // to end, the process ends that way and this does not return.
  virtual void endAsAsked() {}
};

// A whole host terminal: each part is its own seam, and each user of one
// depends on that part alone.
class HostTerminal : public TerminalKeys,
                     public TerminalEvents,
                     public TerminalScreen,
                     public TerminalStream,
                     public TerminalSession {};

}  // namespace kromatik
