/*
 * Carries a command-line run's input, output, colours, wildcard names and stop requests. Output
 * tries the console first, as UTF-16, and otherwise goes through the C runtime as bytes. Ctrl+C
 * and Ctrl+Break set one process-wide flag, which stopAsked reports and endAsAsked acts on. A
 * console mode changed for colours is remembered, so that both the destructor and endAsAsked can
 * restore it.
 */
#include "host/windows/windows_batch_process.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "host/errno_words.h"
#include "host/windows/wide_text.h"

namespace kromatik {

namespace {

// Atomic because Windows calls the control handler on a thread of its own while the run reads the
// flag.
std::atomic<bool> stopCame{false};

BOOL WINAPI onControl(DWORD event) {
  // FALSE passes other events, such as the closing of the window, on to the next handler.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  stopCame = true;
  return TRUE;
}

enum class ConsoleWrite : std::uint8_t { kNotAConsole, kWritten, kFailed };

// A console shows UTF-16, whatever its code page: names beyond ASCII are
// written to it as text, and to a file or a pipe as their UTF-8 bytes.
ConsoleWrite writeToConsole(DWORD stream, std::string_view bytes) {
  const HANDLE handle = GetStdHandle(stream);
  DWORD mode = 0;
  // The NUL device is a character device too, so only GetConsoleMode proves a console.
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_CHAR || !GetConsoleMode(handle, &mode))
    return ConsoleWrite::kNotAConsole;
  const std::wstring text = wideFrom(bytes);
  DWORD written = 0;
  // WriteConsoleW may take only part of the text, so each round goes on where the last one
  // stopped. A round that takes nothing must count as a failure, or the loop would never end.
  for (std::size_t at = 0; at < text.size(); at += written) {
    if (!WriteConsoleW(handle, text.data() + at, static_cast<DWORD>(text.size() - at), &written, nullptr) ||
        written == 0)
      return ConsoleWrite::kFailed;  // the line is not out: its file must not be written
  }
  return ConsoleWrite::kWritten;
}

// What a console program ended by Ctrl+C exits with.
constexpr UINT kControlCExit = 0xC000013A;

}  // namespace

WindowsBatchProcess::WindowsBatchProcess() { SetConsoleCtrlHandler(onControl, TRUE); }

WindowsBatchProcess::~WindowsBatchProcess() { giveConsoleModeBack(); }

void WindowsBatchProcess::giveConsoleModeBack() {
  if (!std::exchange(consoleModeChanged_, false)) return;
  SetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), consoleModeBefore_);
}

ColourDepth WindowsBatchProcess::outputColours(bool forced) {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  const bool console = handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode);
  if (!console) return forced ? ColourDepth::k256 : ColourDepth::kNone;
  // A NO_COLOR that is set but empty does not count, and forced overrides it.
  if (const char* noColour = std::getenv("NO_COLOR"); noColour && *noColour && !forced) return ColourDepth::kNone;
  if (!(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    if (!SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return ColourDepth::kNone;  // an older console
    // Only the mode from before the first change is kept, so a later call cannot replace it with
    // an altered one.
    if (!consoleModeChanged_) consoleModeBefore_ = mode;
    consoleModeChanged_ = true;
  }
  return ColourDepth::k256;
}

bool WindowsBatchProcess::outputOpen(std::string& why) {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN) return true;
  why = "closed";
  return false;
}

bool WindowsBatchProcess::writeOut(std::string_view bytes, std::string& why) {
  switch (writeToConsole(STD_OUTPUT_HANDLE, bytes)) {
    case ConsoleWrite::kWritten: return true;
    case ConsoleWrite::kFailed: why = "the console took no text"; return false;
    case ConsoleWrite::kNotAConsole: break;
  }
  // Cleared first, so that a nonzero errno afterwards comes from this write and not from an
  // earlier failure.
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0) return true;
  why = errno != 0 ? errnoWords(errno) : "the write failed";
  return false;
}

bool WindowsBatchProcess::syncOut(std::string& why) {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) return true;
  if (FlushFileBuffers(handle)) return true;
  why = "the flush to the disk failed (system error " + std::to_string(GetLastError()) + ")";
  return false;
}

void WindowsBatchProcess::writeErr(std::string_view bytes) {
  if (writeToConsole(STD_ERROR_HANDLE, bytes) != ConsoleWrite::kNotAConsole) return;
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

namespace {

class WindowsInputStream final : public InputStream {
 public:
  explicit WindowsInputStream(std::FILE* file) : file_(file) {}
  ~WindowsInputStream() override {
    // The process's stdin is not this stream's to close; a file from _wfopen is.
    if (file_ != stdin) std::fclose(file_);
  }
  long read(char* into, std::size_t room, std::string& why) override {
    const std::size_t n = std::fread(into, 1, room, file_);
    // A count of zero without the error mark is simply the end of the input.
    if (n == 0 && std::ferror(file_)) {
      why = "the read failed";
      return -1;
    }
    return static_cast<long>(n);
  }

 private:
  std::FILE* file_;
};

}  // namespace

std::unique_ptr<InputStream> WindowsBatchProcess::openInput(std::string_view path, std::string& why) {
  const bool input = path == "-";
  std::FILE* file = input ? stdin : _wfopen(wideName(path).value_or(L"|").c_str(), L"rb");  // '|': no file has such a name
  if (!file) {
    why = errnoWords(errno);
    return nullptr;
  }
  // In text mode the runtime would turn CR LF into LF and stop at a Ctrl+Z byte; named files avoid
  // this through "rb".
  if (input) _setmode(_fileno(stdin), _O_BINARY);
  return std::make_unique<WindowsInputStream>(file);
}

std::vector<std::string> WindowsBatchProcess::namesMatching(std::string_view pattern) {
  const std::wstring wide = wideName(pattern).value_or(L"|");  // '|': no file has such a name
  // The matches are named in the pattern's folder, as it was written.
  const std::size_t cut = wide.find_last_of(L"\\/:");
  // The search yields bare names, so the folder is put back before each. For "art\*.drv" cut is 3
  // and folder is "art\"; with no separator folder is empty.
  const std::string folder = utf8From(wide.substr(0, cut == std::wstring::npos ? 0 : cut + 1));
  std::vector<std::wstring> found;
  WIN32_FIND_DATAW entry{};
  const HANDLE search = FindFirstFileExW(wide.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return {};
  do {
    const std::wstring_view name = entry.cFileName;
    if (name != L"." && name != L"..") found.emplace_back(name);
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  // Case is ignored first, so "a.drv" comes before "B.drv"; names equal but for case fall back to
  // an exact comparison, which keeps their order fixed.
  std::sort(found.begin(), found.end(), [](const std::wstring& a, const std::wstring& b) {
    const int order = CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE);
    return order == CSTR_EQUAL ? a < b : order == CSTR_LESS_THAN;
  });
  std::vector<std::string> names;
  for (const std::wstring& name : found) names.push_back(folder + utf8From(name));
  return names;
}

bool WindowsBatchProcess::stopAsked() { return stopCame.load(); }

void WindowsBatchProcess::endAsAsked() {
  if (!stopCame.load()) return;
  giveConsoleModeBack();  // ExitProcess runs no destructor
  ExitProcess(kControlCExit);
}

}  // namespace kromatik
