// The scheme menu, the apply step and the result screen.
#include "app/screen_flow.h"
#include "app/step_label.h"

namespace kromatik {

namespace {
// Swatches stand in the free columns right of the longest label and of the
// colour lines.
constexpr int kMenuSwatchColumn = 30;
constexpr int kResultSwatchColumn = 42;
}  // namespace

// Draws the menu, reads one entry and names the next screen. chosenRow_ is set only on the way to
// kApply, and apply depends on it.
ScreenFlow::Screen ScreenFlow::menuScreen() {
  s_.setStep(StepLabel::kMenu);
  s_.clearScreen();
  titleBlock();
  s_.printText("Current driver file: ");
  s_.printText(driverFileName_);
  s_.newLine();
  line("");
  for (const ColorScheme& scheme : kSchemeCatalogue) {
    s_.printText(scheme.menuLabel());
    s_.showSwatch(kMenuSwatchColumn, scheme.primary.packed());
    s_.showSwatch(kMenuSwatchColumn + 5, scheme.secondary.packed());
    s_.newLine();
  }
  line("");
  line("Open Different [D]river File");
  line("[Q]uit");
  line("");
  menuChoice_ = s_.inputLine("Choose driver color scheme or option", true, true);
  // Schemes are tried before the D and Q options, so a scheme with either key would hide that
  // option.
  for (std::size_t row = 0; row < kSchemeCatalogue.size(); ++row) {
    if (kSchemeCatalogue[row].selectedBy(menuChoice_)) {
      chosenRow_ = row;
      return Screen::kApply;
    }
  }
  if (isKey(menuChoice_, 'D')) return Screen::kFilePrompt;
  if (isKey(menuChoice_, 'Q')) return Screen::kEnd;
  // An entry that matches nothing brings the menu up again.
  return Screen::kMenu;
}

// Writes the chosen scheme into the driver file and keeps its name and colours in members, from
// which resultScreen draws without reading the file back.
ScreenFlow::Screen ScreenFlow::apply() {
  const ColorScheme& scheme = kSchemeCatalogue[chosenRow_];
  // Rows count from 0 and step labels from 1, so row 0 is step 1.
  s_.setStep(StepLabel::apply(static_cast<int>(chosenRow_) + 1));
  // Replaces the typed key with the scheme's name, which the result screen prints.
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
  // Six single-byte writes; for the first, 72 + 3 is position 75, which is offset 74. A
  // ServiceFailure partway leaves through guarded, so the remaining bytes and the result screen
  // are skipped.
  for (const auto& write : writes) s_.putByte(kDriverFile, write.position, charFromCode(write.value));
  return Screen::kResult;
}

// Comes after apply, which fills menuChoice_, primary_ and secondary_. Both colour lines go
// through one loop so that their layout stays the same.
ScreenFlow::Screen ScreenFlow::resultScreen() {
  s_.setStep(StepLabel::kResult);
  s_.clearScreen();
  titleBlock();
  s_.printText(menuChoice_);
  s_.printText(" color scheme selected for the TurboLane driver ");
  s_.printText(driverFileName_);
  s_.newLine();
  line("");
  for (const auto& [label, colour] : {std::pair{"Primary Color RGB -", primary_}, std::pair{"Secondary Color RGB -", secondary_}}) {
    s_.printText(label);
    s_.printNumber(colour.red);
    s_.printText("/");
    s_.printNumber(colour.green);
    s_.printText("/");
    s_.printNumber(colour.blue);
    s_.showSwatch(kResultSwatchColumn, colour.packed());
    s_.newLine();
  }
  line("");
  modeFooter();
  keyWait();
  return afterKey(Screen::kMenu);
}

}  // namespace kromatik
