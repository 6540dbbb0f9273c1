// The program's main line: the start of the run, the screens and every
// transition between them, and the run state they share.
#pragma once

#include <cstddef>
#include <functional>

#include "app/screens/command_line.h"
#include "app/scheme_catalogue.h"
#include "services/services.h"
#include "core/text.h"

namespace kromatik {

// The driver file is always file number 1.
constexpr int kDriverFile = 1;

class ScreenFlow {
 public:
  explicit ScreenFlow(Services& services) : services_(services) {}
  ScreenFlow(const ScreenFlow&) = delete;
  ScreenFlow& operator=(const ScreenFlow&) = delete;

  // Runs from the start to the end of the run; ends by endProgram.
  [[noreturn]] void run();

 private:
  enum class Screen { kFilePrompt, kMenu, kApply, kResult, kNotFound, kInvalidFile, kUsage, kEnd };

  // The error trap: a failure raised by a screen abandons it for good and
  // makes the not-found screen the next one.
  Screen guarded(const std::function<Screen()>& step);
  Screen show(Screen screen);
  Screen start();
  Screen usageScreen();
  Screen filePromptScreen();
  Screen driverFileCheck();
  Screen notFoundScreen();
  Screen invalidFileScreen();
  Screen refusalScreen(int label, std::string_view message);
  Screen menuScreen();
  Screen apply();
  Screen resultScreen();

  // The pieces every screen shares.
  void line(std::string_view text);
  void titleBlock();
  void modeFooter();
  void keyWait();
  RunMode runMode() const { return runModeOf(services_.commandTail()); }
  Screen afterKey(Screen interactiveNext) const {
    return runMode() == RunMode::kInteractive ? interactiveNext : Screen::kEnd;
  }

  Services& services_;
  // The run state; set back by every file prompt.
  Text driverFileName_;
  Text menuChoice_;
  RgbTriple primary_;
  RgbTriple secondary_;
  std::size_t chosenRow_ = 0;
};

}  // namespace kromatik
