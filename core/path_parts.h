// A path cut at its separators: the one splitter of every layer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kromatik {

// The parts between separators, empty ones included: "a\\b\\" is "a", "b"
// and "".
template <class IsSeparator>
std::vector<std::string_view> partsBetween(std::string_view path, IsSeparator isSeparator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || isSeparator(path[i])) {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// The folder names of a host path: the parts that are not empty.
inline std::vector<std::string> folderNames(std::string_view path, char separator) {
  std::vector<std::string> names;
  for (std::string_view part : partsBetween(path, [separator](char c) { return c == separator; }))
    if (!part.empty()) names.emplace_back(part);
  return names;
}

}  // namespace kromatik
