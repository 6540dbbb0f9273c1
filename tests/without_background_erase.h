// Makes a terminal emulator one without background-colour erase (GNU
// screen) when the bytes for it go through this first: everything that
// erases (ED, EL, ICH, DCH, a line feed that scrolls) fills with the
// terminal's own background, whatever was set.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace kromatik {

// Stateful: the attributes in force carry over from one call to the next,
// as a terminal's do, and a sequence cut between two calls is taken whole.
class WithoutBackgroundErase {
 public:
  std::string operator()(std::string_view input) {
    const std::string joined = std::exchange(cut_, {}) + std::string(input);
    const std::string_view bytes = joined;
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\x1b' && (i + 1 == bytes.size() || bytes[i + 1] == '[')) {
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
        if (end >= bytes.size()) {
          cut_ = bytes.substr(i);
          break;
        }
      }
      if (bytes[i] == '\n') {
        out += "\x1b[49m\n" + attributes_;
        continue;
      }
      if (bytes.compare(i, 2, "\x1b[") != 0) {
        out += bytes[i];
        continue;
      }
      std::size_t end = i + 2;
      while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
      const std::string sequence(bytes.substr(i, end + 1 - i));
      const std::string_view parameters = bytes.substr(i + 2, end - i - 2);
      if (bytes[end] == 'm') {
        attributes_ = parameters.empty() || parameters.front() == '0' ? sequence : attributes_ + sequence;
        out += sequence;
      } else if (std::string_view("JK@PXLMST").find(bytes[end]) != std::string_view::npos) {
        out += "\x1b[49m" + sequence + attributes_;
      } else {
        out += sequence;
      }
      i = end;
    }
    return out;
  }

 private:
  std::string attributes_;  // the SGR sequences in force
  std::string cut_;         // the start of a sequence the last call ended in
};

}  // namespace kromatik
