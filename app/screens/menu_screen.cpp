// The scheme menu, the apply step and the result screen.
#include "app/screens/screen_flow.h"
#include "app/screens/step_label.h"

namespace kromatik {

namespace {
// Swatches stand in the free columns right of the longest label and of the
// colour lines.
constexpr int kMenuSwatchColumn = 30;
constexpr int kResultSwatchColumn = 42;
}  // namespace

// Draws the whole menu, reads one line and turns it into the next screen. Scheme rows are tried
// before the option letters, so an answer both would accept selects the scheme.
ScreenFlow::Screen ScreenFlow::menuScreen() {
  services_.setStep(StepLabel::kMenu);
  services_.clearScreen();
  titleBlock();
  services_.printText("Current driver file: ");
  services_.printText(driverFileName_);
  services_.newLine();
  line("");
  for (const ColorScheme& scheme : kSchemeCatalogue) {
    services_.printText(scheme.menuLabel());
    services_.showSwatch(kMenuSwatchColumn, scheme.primary.packed());
    services_.showSwatch(kMenuSwatchColumn + 5, scheme.secondary.packed());
    services_.newLine();
  }
  line("");
  line("Open Different [D]river File");
  line("[Q]uit");
  line("");
  menuChoice_ = services_.inputLine("Choose driver color scheme or option", {.questionMark = true, .keepOnLine = true});
  // The first row that accepts the answer wins. Its index, counted from 0, is how apply() finds
  // the scheme again, so chosenRow_ must be set before kApply is returned.
  for (std::size_t row = 0; row < kSchemeCatalogue.size(); ++row) {
    if (kSchemeCatalogue[row].selectedBy(menuChoice_)) {
      chosenRow_ = row;
      return Screen::kApply;
    }
  }
  if (isKey(menuChoice_, 'D')) return Screen::kFilePrompt;
  if (isKey(menuChoice_, 'Q')) return Screen::kEnd;
  // An answer nothing accepts is no error: the menu is drawn afresh and asks again.
  return Screen::kMenu;
}

ScreenFlow::Screen ScreenFlow::apply() {
  const ColorScheme& scheme = kSchemeCatalogue[chosenRow_];
  // Rows count from 0 but step labels from 1: row 0 reports 30 + 10 * 1 = 40 and row 11 reports
  // 150, just short of kResult at 160.
  services_.setStep(StepLabel::apply(static_cast<int>(chosenRow_) + 1));
  // From here menuChoice_ holds the scheme's name instead of the typed answer; resultScreen prints
  // it.
  menuChoice_ = scheme.displayName;
  primary_ = scheme.primary;
  secondary_ = scheme.secondary;
  // Positions are 1-based: red, green, blue go to offsets 74, 73, 72 and
  // 78, 77, 76.
  const struct {
    int position;
    int value;
  } writes[] = {
      {kPrimaryBlueOffset + 3, primary_.red},    {kPrimaryBlueOffset + 2, primary_.green},
      {kPrimaryBlueOffset + 1, primary_.blue},   {kSecondaryBlueOffset + 3, secondary_.red},
      {kSecondaryBlueOffset + 2, secondary_.green}, {kSecondaryBlueOffset + 1, secondary_.blue},
  };
  // The bytes go into the file driverFileCheck opened as kDriverFile. Primary red, for one, goes
  // to position 72 + 3 = 75, which is offset 74.
  for (const auto& write : writes) services_.putByte(kDriverFile, write.position, charFromCode(write.value));
  return Screen::kResult;
}

// Shows the name and colours apply() stored, not bytes read back from the file.
ScreenFlow::Screen ScreenFlow::resultScreen() {
  services_.setStep(StepLabel::kResult);
  services_.clearScreen();
  titleBlock();
  services_.printText(menuChoice_);
  services_.printText(" color scheme selected for the TurboLane driver ");
  services_.printText(driverFileName_);
  services_.newLine();
  line("");
  for (const auto& [label, colour] : {std::pair{"Primary Color RGB -", primary_}, std::pair{"Secondary Color RGB -", secondary_}}) {
    services_.printText(label);
    services_.printNumber(colour.red);
    services_.printText("/");
    services_.printNumber(colour.green);
    services_.printText("/");
    services_.printNumber(colour.blue);
    services_.showSwatch(kResultSwatchColumn, colour.packed());
    services_.newLine();
  }
  line("");
  modeFooter();
  keyWait();
  return afterKey(Screen::kMenu);
}

}  // namespace kromatik
