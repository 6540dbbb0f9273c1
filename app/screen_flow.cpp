/*
 * Drives the interactive program as a chain of screens. start picks the first from the command
 * tail, and run keeps passing the current one to show, whose screen method returns the next, until
 * kEnd comes back. Both go through guarded, which turns a ServiceFailure into the not-found
 * screen. The screens share members such as driverFileName_, so what one stores the next can use.
 */
#include "app/screen_flow.h"

#include "app/step_label.h"

namespace kromatik {

namespace {
constexpr std::string_view kTitle = "TurboLane Pocarro Driver Color Utility v1.0";
constexpr std::string_view kNotice = "Writes one of twelve colour schemes into a 96-byte TurboLane driver file.";
}  // namespace

void ScreenFlow::run() {
  Screen next = guarded([this] { return start(); });
  while (next != Screen::kEnd) next = guarded([this, next] { return show(next); });
  s_.setStep(StepLabel::kEnd);
  s_.endProgram();
}

// divert runs before kNotFound is returned, so the failure is handed over by the time that screen
// is shown. Only ServiceFailure is caught; any other exception leaves run.
ScreenFlow::Screen ScreenFlow::guarded(const std::function<Screen()>& step) {
  try {
    return step();
  } catch (const ServiceFailure& failure) {
    s_.divert(failure);
    return Screen::kNotFound;
  }
}

ScreenFlow::Screen ScreenFlow::show(Screen screen) {
  switch (screen) {
    case Screen::kFilePrompt: return filePromptScreen();
    case Screen::kMenu: return menuScreen();
    case Screen::kApply: return apply();
    case Screen::kResult: return resultScreen();
    case Screen::kNotFound: return notFoundScreen();
    case Screen::kInvalidFile: return invalidFileScreen();
    case Screen::kUsage: return usageScreen();
    case Screen::kEnd: break;
  }
  return Screen::kEnd;
}

// The error trap is armed before the tail is read or a file checked. Help is tested before the
// tail is stored, or "/?" would be checked as a driver file.
ScreenFlow::Screen ScreenFlow::start() {
  s_.setStep(StepLabel::kStart);
  s_.armErrorTrap();
  const Text tail = s_.commandTail();
  if (runModeOf(tail) == RunMode::kInteractive) return Screen::kFilePrompt;
  if (isHelpSwitch(tail)) return Screen::kUsage;
  driverFileName_ = tail;
  return driverFileCheck();
}

ScreenFlow::Screen ScreenFlow::usageScreen() {
  s_.setStep(StepLabel::kUsage);
  s_.clearScreen();
  titleBlock();
  line("Syntax:");
  line("");
  line("KROMATIK <short_filename>");
  line("");
  line("where <short_filename> is a TurboLane driver file including the .DRV extension.");
  line("");
  line("Press any key to exit...");
  keyWait();
  return Screen::kEnd;
}

// Empty text gives just the line end, which is how the screens make blank lines.
void ScreenFlow::line(std::string_view text) {
  if (!text.empty()) s_.printText(text);
  s_.newLine();
}

void ScreenFlow::titleBlock() {
  line(kTitle);
  line(kNotice);
  line("");
}

void ScreenFlow::modeFooter() {
  line(runMode() == RunMode::kInteractive ? "Press any key to continue..." : "Press any key to exit...");
}

// The key is polled before the first sleep, so one already waiting ends the wait at once. Which
// key it was is dropped.
void ScreenFlow::keyWait() {
  // Sleeps between turns instead of spinning; every turn still passes the
  // break check.
  while (s_.pollKey().empty()) s_.awaitKey();
}

}  // namespace kromatik
