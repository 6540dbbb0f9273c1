/*
 * Appends bytes to the device or file chosen at construction, opened by whichever of send and
 * isTerminal comes first and held until destruction. After a failed open the handle stays invalid,
 * so the next call tries again.
 */
#include "host/windows/windows_printer.h"

#include <cstdlib>

#include "host/windows/wide_text.h"
#include "host/windows/win32_codes.h"

namespace kromatik {

WindowsPrinter::WindowsPrinter() {
  const char* setting = std::getenv("KROMATIK_PRINTER");
  // An empty setting counts as unset.
  path_ = setting && *setting ? setting : "PRN";
}

WindowsPrinter::~WindowsPrinter() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

void WindowsPrinter::open() {
  if (handle_ != INVALID_HANDLE_VALUE) return;
  // FILE_APPEND_DATA without general write access puts each write at the end of an existing file.
  handle_ = CreateFileW(wideName(path_).value_or(L"|").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) raiseWin32Error(GetLastError(), HostAction::kPrinter, Operation::kConsoleOutput);
}

bool WindowsPrinter::isTerminal() {
  open();
  return GetFileType(handle_) == FILE_TYPE_CHAR;
}

void WindowsPrinter::send(std::string_view bytes) {
  open();
  DWORD written = 0;
  if (!WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written < bytes.size())
    raiseWin32Error(GetLastError(), HostAction::kPrinter, Operation::kConsoleOutput);
}

}  // namespace kromatik
