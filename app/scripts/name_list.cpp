/*
 * Splits a NUL-separated stream into names through one sliding buffer. The constructor fills it up
 * to kAhead, so eachNameAhead() can look over those names before next() gives the first. After
 * that, next() reads on only when no NUL is left past at_.
 */
#include "app/scripts/name_list.h"

namespace kromatik {

namespace {

constexpr std::size_t kPart = 16 * 1024;

}  // namespace

NameList::NameList(InputStream& input) : input_(input) { readUntil(kAhead); }

bool NameList::readUntil(std::size_t wanted) {
  while (!ended_ && failure_.empty() && buffer_.size() - at_ < wanted) {
    // What was given is dropped before the buffer grows.
    if (at_ > 0) {
      buffer_.erase(0, at_);
      at_ = 0;
    }
    const std::size_t had = buffer_.size();
    buffer_.resize(had + kPart);
    const long n = input_.read(buffer_.data() + had, kPart, failure_);
    buffer_.resize(had + static_cast<std::size_t>(n > 0 ? n : 0));
    ended_ = n == 0;
  }
  return failure_.empty();
}

void NameList::eachNameAhead(const std::function<void(std::string_view)>& take) const {
  std::string_view rest = std::string_view(buffer_).substr(at_);
  for (std::size_t end; (end = rest.find('\0')) != std::string_view::npos; rest.remove_prefix(end + 1))
    take(rest.substr(0, end));
  if (ended_ && !rest.empty()) take(rest);
}

bool NameList::nameAtHand() const {
  return ended_ || !failure_.empty() || buffer_.find('\0', at_) != std::string::npos;
}

std::optional<std::string> NameList::next() {
  for (std::size_t searched = at_;;) {
    const std::size_t end = buffer_.find('\0', searched);
    if (end != std::string::npos) {
      std::string name = buffer_.substr(at_, end - at_);
      at_ = end + 1;
      return name;
    }
    if (ended_ || !failure_.empty()) {
      // A last name without its NUL counts only at the list's end: after a failed read it may be
      // cut short, so it is withheld.
      if (at_ == buffer_.size() || !failure_.empty()) return std::nullopt;
      std::string name = buffer_.substr(at_);
      at_ = buffer_.size();
      return name;
    }
    // readUntil() may erase the names given and reset at_. With at_ 10 and 50 bytes held, searched
    // is 40, 41 bytes are wanted, and the search resumes at 40.
    searched = buffer_.size() - at_;  // the part already searched, counted from the name's start
    if (!readUntil(searched + 1)) return std::nullopt;
    searched += at_;
  }
}

}  // namespace kromatik
