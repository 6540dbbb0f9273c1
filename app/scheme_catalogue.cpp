/*
 * Holds the scheme table and derives the menu's labels and key tests from it. A row's keyAt serves
 * both menuLabel and selectedBy, so the bracketed character is the one that selects the scheme.
 */
#include "app/scheme_catalogue.h"

#include "core/ascii.h"
#include "core/text.h"

namespace kromatik {

// Keys must differ, as the menu takes the first row that matches: Levin uses its 'v' because
// Lancer has L.
const std::array<ColorScheme, 12> kSchemeCatalogue = {{
    {"350Z (Red)", 0, {190, 30, 40}, {190, 30, 40}},
    {"Celica (Orange Gold)", 0, {220, 160, 100}, {220, 160, 100}},
    {"Eclipse (Purple)", 0, {90, 70, 140}, {90, 70, 140}},
    {"Jeep (Shale Green)", 0, {0, 80, 60}, {170, 160, 120}},
    {"Lancer (Lime Gold)", 0, {210, 200, 80}, {210, 200, 80}},
    {"Levin (White)", 2, {255, 255, 255}, {255, 255, 255}},
    {"Mustang (Red)", 0, {200, 90, 110}, {200, 90, 110}},
    {"PT Cruiser (Steel Blue)", 0, {50, 80, 140}, {50, 80, 140}},
    {"Savanna (White)", 0, {255, 255, 255}, {255, 255, 255}},
    {"Sloan Jeep (Olive Drab)", 2, {90, 110, 40}, {90, 110, 40}},
    {"Trueno (White)", 0, {255, 255, 255}, {0, 0, 0}},
    {"X2 RX-8 (Chrome)", 0, {200, 210, 215}, {200, 210, 215}},
}};

std::string ColorScheme::menuLabel() const {
  std::string label(displayName);
  // The closing bracket goes in first, while keyAt still holds: "Levin (White)" with keyAt 2
  // becomes "Le[v]in (White)".
  label.insert(keyAt + 1, "]");
  label.insert(keyAt, "[");
  return label;
}

bool ColorScheme::selectedBy(std::string_view entry) const { return isKey(entry, key()); }

bool isKey(std::string_view entry, char key) {
  // A digit has no letter case, so "3" is compared once.
  if (!isLetter(key)) return textEquals(entry, std::string(1, key));
  return textEquals(entry, std::string(1, upperCase(key))) || textEquals(entry, std::string(1, lowerCase(key)));
}

}  // namespace kromatik
