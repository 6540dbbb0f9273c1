/*
 * Drives the run as a chain of steps, each returning the screen that follows it, until one returns
 * kEnd. The command tail decides the first screen, and every step runs under a guard that turns a
 * service failure into the not-found screen. Screens hand data to each other through the members,
 * above all driverFileName_, and share the small text helpers at the end.
 */
#include "app/screens/screen_flow.h"

#include "app/screens/step_label.h"

namespace kromatik {

namespace {
constexpr std::string_view kTitle = "TurboLane Pocarro Driver Color Utility v1.0";
constexpr std::string_view kNotice = "Writes one of twelve colour schemes into a 96-byte TurboLane driver file.";
}  // namespace

void ScreenFlow::run() {
  Screen next = guarded([this] { return start(); });
  while (next != Screen::kEnd) next = guarded([this, next] { return show(next); });
  services_.setStep(StepLabel::kEnd);
  services_.endProgram();
}

// Only ServiceFailure is caught; any other exception leaves run(). The not-found screen runs under
// this guard too, so a failure there leads back to it.
ScreenFlow::Screen ScreenFlow::guarded(const std::function<Screen()>& step) {
  try {
    return step();
  } catch (const ServiceFailure& failure) {
    services_.divert(failure);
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

// An empty tail leads to the file prompt; otherwise the help switch is tested before the tail is
// taken as a file name.
ScreenFlow::Screen ScreenFlow::start() {
  services_.setStep(StepLabel::kStart);
  services_.armErrorTrap();
  const Text tail = services_.commandTail();
  if (runModeOf(tail) == RunMode::kInteractive) return Screen::kFilePrompt;
  if (isHelpSwitch(tail)) return Screen::kUsage;
  // Stored before the check, because both refusal screens print it.
  driverFileName_ = tail;
  return driverFileCheck();
}

ScreenFlow::Screen ScreenFlow::usageScreen() {
  services_.setStep(StepLabel::kUsage);
  services_.clearScreen();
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

void ScreenFlow::line(std::string_view text) {
  if (!text.empty()) services_.printText(text);
  services_.newLine();
}

void ScreenFlow::titleBlock() {
  line(kTitle);
  line(kNotice);
  line("");
}

void ScreenFlow::modeFooter() {
  line(runMode() == RunMode::kInteractive ? "Press any key to continue..." : "Press any key to exit...");
}

void ScreenFlow::keyWait() {
  // Sleeps between turns instead of spinning; every turn still passes the
  // break check.
  while (services_.pollKey().empty()) services_.awaitKey();
}

}  // namespace kromatik
