/*
 * Cuts the field out of an entered line, then checks that nothing but blanks follows it.
 */
#include "services/input/field_rules.h"

namespace kromatik {

std::optional<Text> fieldOf(std::string_view line) {
  std::size_t at = line.find_first_not_of(' ');
  // A blank line holds one empty field, which differs from nothing.
  if (at == std::string_view::npos) return Text{};
  Text field;
  if (line[at] == '"') {
    const std::size_t close = line.find('"', at + 1);
    if (close == std::string_view::npos) return Text(line.substr(at + 1));
    field = line.substr(at + 1, close - at - 1);
    at = close + 1;
  } else {
    const std::size_t comma = std::min(line.find(',', at), line.size());
    field = line.substr(at, comma - at);
    field.erase(field.find_last_not_of(' ') + 1);
    at = comma;
  }
  const std::size_t rest = line.find_first_not_of(' ', at);
  // For "a,b" the rest begins at the comma, so the line is refused.
  if (rest != std::string_view::npos) return std::nullopt;
  return field;
}

}  // namespace kromatik
