/* Run under wine by the Windows console's tests: runs the command line
   after its own name on this console and waits for it, then says what the
   console's output mode was before and after ("before=3 after=3"), so a
   test can tell whether the program gave the console its mode back. */
#include <windows.h>

#include <stdio.h>
#include <wchar.h>

int main(void) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD before = 0, after = 0;
  GetConsoleMode(out, &before);
  /* The command line less this program's own name, quoted or not. */
  wchar_t* rest = GetCommandLineW();
  if (*rest == L'"') {
    rest = wcschr(rest + 1, L'"');
    rest = rest ? rest + 1 : L"";
  } else {
    while (*rest && *rest != L' ') ++rest;
  }
  while (*rest == L' ') ++rest;
  STARTUPINFOW start;
  PROCESS_INFORMATION child;
  ZeroMemory(&start, sizeof start);
  ZeroMemory(&child, sizeof child);
  start.cb = sizeof start;
  if (!CreateProcessW(NULL, rest, NULL, NULL, TRUE, 0, NULL, NULL, &start, &child)) return 2;
  WaitForSingleObject(child.hProcess, INFINITE);
  GetConsoleMode(out, &after);
  char line[64];
  const int n = snprintf(line, sizeof line, "before=%lu after=%lu\r\n", (unsigned long)before, (unsigned long)after);
  DWORD written = 0;
  WriteConsoleA(out, line, (DWORD)n, &written, NULL);
  return 0;
}
