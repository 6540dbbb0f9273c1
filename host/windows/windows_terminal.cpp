/*
 * Runs the console in both directions: screen models become scrolls and changed cells, and input
 * records become keys. takeBack saves the console's modes and sets the program's own, and handBack
 * restores them; the two may alternate many times. The control handler runs on a thread of its own
 * and reaches readKeys and popEvents only through the atomics and the wake event. The file-level
 * pointer used by the crash filter holds one terminal at a time. Model rows and columns count from
 * 1, while console coordinates count from 0 and are offset by the window's place in the buffer.
 */
#include "host/windows/windows_terminal.h"

#include <algorithm>
#include <atomic>

#include "core/glyphs.h"
#include "host/windows/console_keys.h"

namespace kromatik {

namespace {

constexpr WORD kLightGreyOnBlack = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
constexpr DWORD kInsertCursor = 50, kOverwriteCursor = 25;  // percent of the cell

// Bits gather here until popEvents takes them all, so the same event arriving twice before that is
// seen once.
std::atomic<unsigned> events{0};
std::atomic<unsigned> controlCs{0};  // Ctrl+C presses that came as the console's event
HANDLE wake = nullptr;  // set when an event came, so a wait ends
WindowsTerminal* current = nullptr;  // what a crash hands back

LONG WINAPI onCrash(EXCEPTION_POINTERS*) {
  if (current) current->handBack();  // the console's modes and cursor, then the crash goes on
  return EXCEPTION_CONTINUE_SEARCH;
}

// Returning TRUE keeps the default handler, which ends the process, from running for Ctrl+C and
// Ctrl+Break.
BOOL WINAPI onControl(DWORD type) {
  switch (type) {
    // A console can make Ctrl+C an event even with processed input off
    // (wine does): it is still the key, as where it comes as a key event,
    // which breaks an entry and ends a key wait.
    case CTRL_C_EVENT: controlCs.fetch_add(1); break;
    case CTRL_BREAK_EVENT: events.fetch_or(kEventBreak); break;
    case CTRL_CLOSE_EVENT: case CTRL_LOGOFF_EVENT: case CTRL_SHUTDOWN_EVENT: events.fetch_or(kEventEnd); break;
    default: return FALSE;
  }
  // The flag or count is set before the signal, so a wait that this ends finds it already there.
  if (wake) SetEvent(wake);
  return TRUE;
}

// The glyph of a code as the one UTF-16 unit the console cell holds.
wchar_t glyphOf(std::uint8_t code) { return static_cast<wchar_t>(glyphCodePoint(code)); }

// The file type alone is not enough: NUL is a character device too, but has no console mode.
bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode);
}

}  // namespace

WindowsTerminal::WindowsTerminal() {
  input_ = GetStdHandle(STD_INPUT_HANDLE);
  output_ = GetStdHandle(STD_OUTPUT_HANDLE);
  inputConsole_ = isConsole(input_);
  outputConsole_ = isConsole(output_);
  if (outputConsole_) {
    screen_ = output_;
  } else {
    // With output redirected, drawing still reaches the console through CONOUT$, while writeStream
    // keeps to the redirected handle. Only a handle opened here is closed by the destructor.
    screen_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
    ownScreen_ = screen_ != INVALID_HANDLE_VALUE;
  }
  traits_.utf8 = true;  // cells hold Unicode
  // An auto-reset event: the wait it ends also clears it, so one signal does not end later waits.
  wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SetConsoleCtrlHandler(onControl, TRUE);
  current = this;
  SetUnhandledExceptionFilter(onCrash);
  // The cursor and code page are saved once, before takeBack changes the code page; the modes are
  // saved again at each takeBack.
  if (hasScreen()) GetConsoleCursorInfo(screen_, &savedCursor_);
  savedCodePage_ = GetConsoleOutputCP();
  takeBack();
}

WindowsTerminal::~WindowsTerminal() {
  current = nullptr;
  handBack();
  if (ownScreen_) CloseHandle(screen_);
}

// The guard matters: a second call in a row would save the program's own modes as the ones to
// restore.
void WindowsTerminal::takeBack() {
  if (taken_) return;
  taken_ = true;
  // ENABLE_EXTENDED_FLAGS without the quick edit flag also turns quick edit off, so the mouse does
  // not start a selection.
  if (inputConsole_ && GetConsoleMode(input_, &savedInputMode_)) {
    // Every key as it is pressed, no echo, Ctrl+C a key of its own.
    SetConsoleMode(input_, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  }
  if (hasScreen()) GetConsoleMode(screen_, &savedOutputMode_);
  SetConsoleOutputCP(437);
}

// Does nothing unless the console is taken, so an explicit call followed by the destructor
// restores only once.
void WindowsTerminal::handBack() {
  if (!taken_) return;
  taken_ = false;
  if (inputConsole_) SetConsoleMode(input_, savedInputMode_);
  if (hasScreen()) {
    SetConsoleMode(screen_, savedOutputMode_);
    SetConsoleCursorInfo(screen_, &savedCursor_);
  }
  SetConsoleOutputCP(savedCodePage_);
}

// Falls back to 80 columns by 25 rows when the console cannot be asked. The edges are inclusive,
// hence the + 1 wherever a size is worked out.
SMALL_RECT WindowsTerminal::window() const {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen_, &info)) return SMALL_RECT{0, 0, 79, 24};
  return info.srWindow;
}

void WindowsTerminal::showScreen(const ScreenModel& model, bool cursorVisible, CursorShape shape) {
  const SMALL_RECT win = window();
  const int height = win.Bottom - win.Top + 1, width = win.Right - win.Left + 1;
  ConsoleCells::Update steps = cells_.update(model, height, width);
  if (steps.scrolledRows > 0 && !scrollRows(win, steps.scrolledRows)) {
    // The console would not move them: every cell is written instead.
    cells_.forget();
    steps = cells_.update(model, height, width);
  }
  for (const ConsoleCells::Run& run : steps.runs) {
    std::vector<CHAR_INFO> cells;
    for (std::uint8_t code : run.codes) {
      CHAR_INFO cell{};
      cell.Char.UnicodeChar = glyphOf(code);
      cell.Attributes = kLightGreyOnBlack;
      cells.push_back(cell);
    }
    // Both ends are inclusive: with the window at column 0, a run of 3 codes at column 5 covers
    // buffer columns 4 to 6.
    const auto last = static_cast<SHORT>(win.Left + run.column - 1 + static_cast<int>(run.codes.size()) - 1);
    SMALL_RECT area{static_cast<SHORT>(win.Left + run.column - 1), static_cast<SHORT>(win.Top + run.row - 1), last,
                    static_cast<SHORT>(win.Top + run.row - 1)};
    WriteConsoleOutputW(screen_, cells.data(), COORD{static_cast<SHORT>(run.codes.size()), 1}, COORD{0, 0}, &area);
  }
  CONSOLE_CURSOR_INFO cursor{shape == CursorShape::kHalfBlock ? kInsertCursor : kOverwriteCursor, cursorVisible};
  SetConsoleCursorInfo(screen_, &cursor);
  placeCursor(model);
}

bool WindowsTerminal::scrollRows(const SMALL_RECT& win, int count) {
  // Rows count + 1 to 24 move to row 1, inside rows 1 to 24; the rows that
  // come in are blank. (A destination above the buffer, the other way to
  // say it, is refused by some consoles.)
  if (count >= ScreenModel::kWindowBottom) return false;
  const auto right = static_cast<SHORT>(win.Left + ScreenModel::kColumns - 1);
  const auto bottom = static_cast<SHORT>(win.Top + ScreenModel::kWindowBottom - 1);
  // With the window's top at buffer row 100 and count 3, rows 103 to 123 move to row 100. The
  // second rectangle clips the move and the blank fill to rows 100 to 123, so the row below stays
  // as it is.
  const SMALL_RECT moved{win.Left, static_cast<SHORT>(win.Top + count), right, bottom};
  const SMALL_RECT window{win.Left, win.Top, right, bottom};
  CHAR_INFO blank{};
  blank.Char.UnicodeChar = L' ';
  blank.Attributes = kLightGreyOnBlack;
  return ScrollConsoleScreenBufferW(screen_, &moved, &window, COORD{win.Left, win.Top}, &blank) != FALSE;
}

// A model position past the last column or row is held at the edge.
void WindowsTerminal::placeCursor(const ScreenModel& model) {
  const SMALL_RECT win = window();
  const int column = std::min(model.column(), ScreenModel::kColumns);
  SetConsoleCursorPosition(screen_, COORD{static_cast<SHORT>(win.Left + column - 1),
                                          static_cast<SHORT>(win.Top + std::min(model.row(), ScreenModel::kRows) - 1)});
}

void WindowsTerminal::forgetScreen() { cells_.forget(); }

// Turns the buffer position into one within the window: buffer row 210 with the window's top at
// 200 is row 11. The clamp covers a cursor outside the window or a window larger than the model.
CursorPosition WindowsTerminal::startPosition() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen_, &info)) return {ScreenModel::kRows, 1};
  CursorPosition at{info.dwCursorPosition.Y - info.srWindow.Top + 1, info.dwCursorPosition.X - info.srWindow.Left + 1};
  at.row = std::clamp(at.row, 1, ScreenModel::kRows);
  at.column = std::clamp(at.column, 1, ScreenModel::kColumns);
  return at;
}

// Unless the cursor is in column 1, it goes to the start of the next row, held to the window's
// last, and then gets its saved shape back.
void WindowsTerminal::handBackScreen(const ScreenModel& model) {
  placeCursor(model);
  if (model.column() != 1) {
    const SMALL_RECT win = window();
    const int row = std::min(model.row() + 1, static_cast<int>(win.Bottom - win.Top + 1));
    SetConsoleCursorPosition(screen_, COORD{win.Left, static_cast<SHORT>(win.Top + row - 1)});
  }
  SetConsoleCursorInfo(screen_, &savedCursor_);
}

void WindowsTerminal::bell() {
  DWORD written = 0;
  if (hasScreen()) WriteConsoleW(screen_, L"\a", 1, &written, nullptr);
}

// WriteFile may take only part of the bytes, so the rest is offered again. A failure or a write of
// nothing ends the loop without a report.
void WindowsTerminal::writeStream(std::string_view bytes) {
  DWORD written = 0;
  while (!bytes.empty() && WriteFile(output_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written > 0)
    bytes.remove_prefix(written);
}

// A negative timeout waits for ever. kNothing covers both a timeout and a wake for an event that
// popEvents holds; kInput means that records came, even if none of them gave a key, as when one is
// released.
InputEvent WindowsTerminal::readKeys(std::vector<Key>& keys, int timeoutMs) {
  const HANDLE waits[2] = {input_, wake};
  const DWORD ready = WaitForMultipleObjects(2, waits, FALSE, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
  if (ready != WAIT_OBJECT_0 && ready != WAIT_OBJECT_0 + 1)
    return ready == WAIT_FAILED ? InputEvent::kEnd : InputEvent::kNothing;
  INPUT_RECORD records[64];
  DWORD count = 0;
  if (ready == WAIT_OBJECT_0 && !ReadConsoleInputW(input_, records, 64, &count)) return InputEvent::kEnd;
  for (DWORD i = 0; i < count; ++i) {
    if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) {
      events.fetch_or(kEventResize);
      continue;
    }
    if (records[i].EventType != KEY_EVENT || !records[i].Event.KeyEvent.bKeyDown) continue;
    const KEY_EVENT_RECORD& k = records[i].Event.KeyEvent;
    ConsoleKeyEvent event;
    event.virtualKey = k.wVirtualKeyCode;
    event.scanCode = k.wVirtualScanCode;
    event.character = k.uChar.UnicodeChar;
    event.shift = k.dwControlKeyState & SHIFT_PRESSED;
    event.ctrl = k.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED);
    event.alt = k.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED);
    // Windows reports AltGr as Ctrl and Alt together; with a printable character, such as '@'
    // (64), both are dropped so that it counts as plain typing.
    if (event.alt && event.ctrl && event.character >= 32) event.alt = event.ctrl = false;  // AltGr typed it
    // A held key can arrive as one record with a repeat count; a count of 0 still gives one key.
    if (const std::optional<Key> key = keyOf(event))
      for (WORD r = 0; r < std::max<WORD>(k.wRepeatCount, 1); ++r) keys.push_back(*key);
  }
  // Reading and clearing in one step loses no press that the handler adds meanwhile. These keys
  // follow those from the records, whatever the order of typing.
  const unsigned typed = controlCs.exchange(0);
  keys.insert(keys.end(), typed, Key::character(3));  // Ctrl+C, as its key event gives it
  return ready == WAIT_OBJECT_0 || typed > 0 ? InputEvent::kInput : InputEvent::kNothing;
}

// Waits as long as ReadFile does, since the timeout is not used. A read of 0 bytes is the end of
// input, as a failure is.
InputEvent WindowsTerminal::readBytes(std::uint8_t* buffer, int capacity, int& count, int) {
  count = 0;
  DWORD got = 0;
  if (!ReadFile(input_, buffer, static_cast<DWORD>(capacity), &got, nullptr) || got == 0) return InputEvent::kEnd;
  count = static_cast<int>(got);
  return InputEvent::kInput;
}

// Redirected input is left alone, so bytes waiting in a file or pipe are still read later.
void WindowsTerminal::discardInput() {
  if (inputConsole_) FlushConsoleInputBuffer(input_);
}

unsigned WindowsTerminal::popEvents() { return events.exchange(0); }

}  // namespace kromatik
