#include "host/windows/windows_batch_process.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/windows/wide_text.h"

namespace kromatik {

namespace {

std::atomic<bool> stopCame{false};

BOOL WINAPI onControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  stopCame = true;
  return TRUE;
}

// What a console program ended by Ctrl+C exits with.
constexpr UINT kControlCExit = 0xC000013A;

}  // namespace

WindowsBatchProcess::WindowsBatchProcess() { SetConsoleCtrlHandler(onControl, TRUE); }

bool WindowsBatchProcess::writeOut(std::string_view bytes, std::string& why) {
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0) return true;
  why = errno != 0 ? std::strerror(errno) : "write failed";
  return false;
}

void WindowsBatchProcess::writeErr(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

std::optional<std::string> WindowsBatchProcess::readAll(std::string_view path, std::string& why) {
  const bool input = path == "-";
  std::FILE* file = input ? stdin : _wfopen(wideFrom(std::string(path)).c_str(), L"rb");
  if (!file) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  if (input) _setmode(_fileno(stdin), _O_BINARY);
  std::string bytes;
  char chunk[65536];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, n);
  const bool failed = std::ferror(file) != 0;
  if (!input) std::fclose(file);
  if (failed) {
    why = "read failed";
    return std::nullopt;
  }
  return bytes;
}

bool WindowsBatchProcess::stopAsked() { return stopCame.load(); }

void WindowsBatchProcess::endAsAsked() {
  if (stopCame.load()) ExitProcess(kControlCExit);
}

}  // namespace kromatik
