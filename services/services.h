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
#include "host/input_stream.h"
#include "host/printer.h"
#include "services/screen/console.h"
#include "services/files/driver_files.h"
#include "services/files/file_service.h"
#include "services/input/keyboard.h"
#include "services/input/line_input.h"
#include "services/files/open_file_table.h"
#include "services/frame/program_frame.h"
#include "core/text.h"

namespace kromatik {

// Every call may end the program instead of returning: a break or a
// hang-up taken at its gate unwinds by ProgramExit. Failures are raised as
// ServiceFailure with the codes named at each call; nothing returns an
// error value.
class Services {
 public:
  Services(HostTerminal& terminal, Printer& printer, HostFileSystem& files, std::vector<std::string> arguments);
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // Console. With the printer echo on, printText, printNumber and newLine
  // raise the printer's device conditions: 24, 25, 27 or 57.
  void clearScreen();
  void printText(std::string_view text);
  void printNumber(std::int64_t value);
  void newLine();
  // A colour swatch (0xRRGGBB) of a few cells from the column on, on the
  // cursor's row; shown only where the terminal has the colours. Raises
  // nothing.
  void showSwatch(int column, std::uint32_t rgb);
  // The next waiting key as 0, 1 or 2 characters, without waiting for one
  // on the console (redirected input: the next byte, waiting for it; at its
  // end the program ends). Raises nothing.
  Text pollKey();
  // Sleeps until pollKey may have something, a request included: no CPU.
  void awaitKey();

  // Line input: the prompt, "? " when questionMark, the entry, a line end
  // unless keepOnLine. Raises 62 when redirected input ends inside the line,
  // and the console's conditions.
  Text inputLine(std::string_view prompt, LineOptions options);

  // Files. findFiles raises 53, 64, 68 and the device conditions; openBinary
  // 52, 55, 64, 67, 68, 70, 75, 76 and the device conditions; fileLength 52
  // and 63; putByte 52, 54, 61, 63, 70, 75 and the device conditions.
  void findFiles(std::string_view pattern);
  void openBinary(std::string_view name, int fileNumber);
  std::int64_t fileLength(int fileNumber);
  void putByte(int fileNumber, std::int64_t position, std::string_view text);

  // Program frame. resetProgramState raises the failure of a close (70, 75
  // or a device condition); endProgram reports such failures and ends.
  Text commandTail() const { return commandTail_; }
  void armErrorTrap();
  void resetProgramState();
  [[noreturn]] void endProgram();
  // Sends a raised failure where it belongs: returns when the armed trap
  // took it, otherwise the program ends with the fatal report.
  void divert(const ServiceFailure& failure) { frame_.divert(failure); }
  void setStep(int label) { frame_.setStep(label); }

  // Hands the terminal back when the program leaves by any other way.
  void handBack();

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
