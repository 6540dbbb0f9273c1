// Choosing the driver file: the file prompt, the check, and the two screens
// that refuse a file.
#include "app/screens/screen_flow.h"
#include "app/screens/step_label.h"

namespace kromatik {

namespace {
constexpr float kDriverFileSize = 96.0f;
constexpr std::string_view kQuitWords[] = {"QUIT", "Quit", "quit"};
}  // namespace

ScreenFlow::Screen ScreenFlow::filePromptScreen() {
  services_.setStep(StepLabel::kFilePrompt);
  services_.clearScreen();
  services_.resetProgramState();
  driverFileName_.clear();
  menuChoice_.clear();
  primary_ = secondary_ = RgbTriple{};
  services_.armErrorTrap();
  titleBlock();
  line("Enter short filename of driver file including .DRV extension, type QUIT to exit.");
  line("");
  driverFileName_ = services_.inputLine("", {.questionMark = true});
  for (std::string_view quit : kQuitWords)
    if (textEquals(driverFileName_, quit)) return Screen::kEnd;
  return driverFileCheck();
}

// The length is the only test; a single-precision compare is exact for every
// length that could be taken for 96.
ScreenFlow::Screen ScreenFlow::driverFileCheck() {
  services_.findFiles(driverFileName_);
  services_.openBinary(driverFileName_, kDriverFile);
  const auto length = static_cast<float>(services_.fileLength(kDriverFile));
  return length == kDriverFileSize ? Screen::kMenu : Screen::kInvalidFile;
}

ScreenFlow::Screen ScreenFlow::notFoundScreen() {
  return refusalScreen(StepLabel::kNotFound, " TurboLane driver file not found!");
}

ScreenFlow::Screen ScreenFlow::invalidFileScreen() {
  return refusalScreen(StepLabel::kInvalidFile, " does not appear to be a valid TurboLane driver file!");
}

// Six rows: the title block, the file name and the message, an empty line,
// the footer.
ScreenFlow::Screen ScreenFlow::refusalScreen(int label, std::string_view message) {
  services_.setStep(label);
  services_.clearScreen();
  titleBlock();
  services_.printText(driverFileName_);
  services_.printText(message);
  services_.newLine();
  line("");
  modeFooter();
  keyWait();
  return afterKey(Screen::kFilePrompt);
}

}  // namespace kromatik
