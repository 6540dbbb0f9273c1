// The names of a --files0-from list: NUL-separated, the last NUL optional,
// taken as they come, so that only a part of a list of any length is held.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "services/services.h"


namespace kromatik {

class NameList {
 public:
  // How much of the list is read before the first name is given: the names
  // in it are the ones the text's column is measured by.
  static constexpr std::size_t kAhead = 64 * 1024;

  explicit NameList(InputStream& input);
  // Gives each name wholly within the part read ahead to `take`.
  void eachNameAhead(const std::function<void(std::string_view)>& take) const;
  // The next name; nothing at the list's end or where it could not be read
  // further (then failure() says why).
  std::optional<std::string> next();
  // Whether next() can answer without waiting for more of the list.
  bool nameAtHand() const;
  const std::string& failure() const { return failure_; }

 private:
  // Reads on until the buffer holds `wanted` bytes after the names given,
  // or the list ends; false where it cannot be read.
  bool readUntil(std::size_t wanted);

  InputStream& input_;
  std::string buffer_;
  std::size_t at_ = 0;  // where the next name starts in buffer_
  bool ended_ = false;
  std::string failure_;
};

}  // namespace kromatik
