#include "host/windows/windows_batch_process.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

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

bool WindowsBatchProcess::stopAsked() { return stopCame.load(); }

void WindowsBatchProcess::endAsAsked() {
  if (stopCame.load()) ExitProcess(kControlCExit);
}

}  // namespace kromatik
