// The one gate through which the application reaches every service. Each
// call first takes the pending break, pause and echo requests, so a request
// acts between any two steps of the flow by construction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_files.h"
#include "host/host_terminal.h"
#include "host/printer.h"
#include "services/screen/console.h"
#include "services/files/file_service.h"
#include "services/input/keyboard.h"
#include "services/input/line_input.h"
#include "services/files/open_file_table.h"
#include "services/frame/program_frame.h"
#include "core/text.h"

namespace kromatik {

class Services {
 public:
  Services(HostTerminal& terminal, Printer& printer, HostFileSystem& files, std::vector<std::string> arguments);
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // Console.
  void clearScreen();
  void printText(std::string_view text);
  void printNumber(std::int64_t value);
  void newLine();
  // A colour swatch (0xRRGGBB) of a few cells from the column on, on the
  // cursor's row; shown only where the terminal has the colours.
  void showSwatch(int column, std::uint32_t rgb);
  // The next waiting key as 0, 1 or 2 characters, without waiting for one
  // on the console (redirected input: the next byte, waiting for it).
  Text pollKey();
  // Sleeps until pollKey may have something, a request included: no CPU.
  void awaitKey();

  // Line input.
  Text inputLine(std::string_view prompt, bool questionMark, bool keepOnLine);

  // Files.
  void findFiles(std::string_view pattern);
  void openBinary(std::string_view name, int fileNumber);
  std::int64_t fileLength(int fileNumber);
  void putByte(int fileNumber, std::int64_t position, std::string_view text);

  // Program frame.
  Text commandTail() const { return commandTail_; }
  void armErrorTrap();
  void resetProgramState();
  [[noreturn]] void endProgram();
  // Sends a raised failure where it belongs: returns when the armed trap
  // took it, otherwise the program ends with the fatal report.
  void divert(const ServiceFailure& failure) { frame_.divert(failure); }
  void setStep(int label) { frame_.setStep(label); }

  // Hands the terminal back when the program leaves by any other way.
  void finish();

 private:
  void gate() { frame_.checkBreak(); }

  Console console_;
  Keyboard keyboard_;
  OpenFileTable files_;
  ProgramFrame frame_;
  LineInput lineInput_;
  FileService fileService_;
  Text commandTail_;
};

}  // namespace kromatik
