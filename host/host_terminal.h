// Everything the console and keyboard need of the host: the terminal, the
// standard streams and the signals that stand for keys. Tests replace it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "services/terminal_painter.h"

namespace kromatik {

struct ScreenSize {
  int rows = 25;
  int columns = 80;
};

struct CursorPosition {
  int row = 1;
  int column = 1;
};

// What readInput saw.
enum class InputEvent : std::uint8_t { kBytes, kNothing, kEnd };

// Host events that reach the program as signals.
enum HostSignal : unsigned {
  kSignalBreak = 1,   // SIGINT: the stand-in for Ctrl+Break
  kSignalHangup = 2,  // SIGHUP, SIGTERM: end now, with no key wait
  kSignalResize = 4,  // SIGWINCH
  kSignalStop = 8,    // SIGTSTP: stop until continued
};

class HostTerminal {
 public:
  HostTerminal() = default;
  HostTerminal(const HostTerminal&) = delete;
  HostTerminal& operator=(const HostTerminal&) = delete;
  virtual ~HostTerminal() = default;

  virtual bool inputIsConsole() const = 0;
  virtual bool outputIsConsole() const = 0;
  // A terminal to show the screen on (standard output, else the controlling
  // terminal).
  virtual bool hasScreen() const = 0;
  virtual TerminalTraits traits() const = 0;
  virtual ScreenSize screenSize() = 0;

  virtual void writeScreen(std::string_view bytes) = 0;
  // Standard output when it is redirected; a failed write is ignored.
  virtual void writeStream(std::string_view bytes) = 0;
  // Asks the terminal where its cursor is; nothing when it does not answer.
  virtual std::optional<CursorPosition> queryCursor() = 0;

  // Reads what the keyboard (or redirected standard input) has, waiting up
  // to timeoutMs (-1: no limit) for it. A signal ends the wait at once.
  // kEnd: the input is at its end or the terminal has gone.
  virtual InputEvent readInput(std::uint8_t* buffer, int capacity, int& count, int timeoutMs) = 0;
  // Drops everything typed ahead.
  virtual void discardInput() = 0;
  // The HostSignal bits raised since the last call.
  virtual unsigned takeSignals() = 0;
  virtual void bell() = 0;

  // What to send to the terminal should the process end by a fatal signal.
  virtual void setEmergencyRestore(std::string_view bytes) { (void)bytes; }
  // Hands the terminal back as it was found (idempotent), and takes it again.
  virtual void release() = 0;
  virtual void reclaim() = 0;
  // Stops the process until it is continued (job control).
  virtual void stopProcess() = 0;
  // After the terminal was handed back: when the host asked the program to
  // end (a termination signal), the process ends that way and this does not
  // return.
  virtual void endAsAsked() {}
};

}  // namespace kromatik
