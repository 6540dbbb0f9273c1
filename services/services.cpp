/*
 * Passes the application's calls on to the console, keyboard, line input, file service and program
 * frame, which do the work. Every call defined here but endProgram and handBack runs gate() first,
 * so the frame may end the program before the call has had any effect.
 */
#include "services/services.h"

#include <utility>

namespace kromatik {

namespace {
constexpr int kSwatchWidth = 4;
}  // namespace

// Members are built in the order the header declares them, not the order written here: frame_
// takes console_, keyboard_ and files_, and lineInput_ takes frame_, so moving a declaration could
// pass on a member not yet built.
Services::Services(HostTerminal& terminal, Printer& printer, HostFileSystem& files,
                   std::vector<std::string> arguments)
    : console_(terminal, printer),
      keyboard_(terminal, terminal),
      frame_(terminal, console_, keyboard_, files_),
      lineInput_(console_, keyboard_, frame_),
      fileService_(files, console_, files_),
      commandTail_(commandTailFrom(arguments)) {}

void Services::clearScreen() {
  gate();
  console_.clearScreen();
}

void Services::printText(std::string_view text) {
  gate();
  console_.printText(text);
}

void Services::showSwatch(int column, std::uint32_t rgb) {
  gate();
  console_.showSwatch(column, kSwatchWidth, rgb);
}

void Services::printNumber(std::int64_t value) {
  gate();
  console_.printNumber(value);
}

void Services::newLine() {
  gate();
  console_.newLine();
}

Text Services::pollKey() {
  gate();
  if (!keyboard_.redirected()) {
    const std::optional<Key> key = keyboard_.popKey();
    if (key && key->kind == Key::Kind::kNoCode) console_.bell();  // no code to hand out
    return key ? key->text() : Text{};
  }
  // readByte may wait for its byte, so what was printed goes out first.
  console_.flush();
  if (const std::optional<std::uint8_t> byte = keyboard_.readByte()) return Text(1, static_cast<char>(*byte));
  // No byte and the input at its end: the frame is told, so a script that runs out does not leave
  // the caller polling for ever.
  if (keyboard_.ended()) frame_.endOfInput();
  return Text{};
}

void Services::awaitKey() {
  gate();
  console_.flush();
  if (!keyboard_.redirected()) keyboard_.waitForInput();
}

Text Services::inputLine(std::string_view prompt, LineOptions options) {
  gate();
  return lineInput_.inputLine(prompt, options);
}

void Services::findFiles(std::string_view pattern) {
  gate();
  fileService_.findFiles(pattern);
}

void Services::openBinary(std::string_view name, int fileNumber) {
  gate();
  fileService_.openBinary(name, fileNumber);
}

std::int64_t Services::fileLength(int fileNumber) {
  gate();
  return fileService_.fileLength(fileNumber);
}

void Services::putByte(int fileNumber, std::int64_t position, std::string_view text) {
  gate();
  fileService_.putByte(fileNumber, position, text);
}

void Services::armErrorTrap() {
  gate();
  frame_.armErrorTrap();
}

void Services::resetProgramState() {
  gate();
  frame_.resetProgramState();
}

void Services::endProgram() { frame_.endProgram(); }

void Services::handBack() { frame_.handBack(); }

}  // namespace kromatik
