#include "app/scripts/name_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace kromatik {

namespace {

// A list that comes in parts of the sizes given, over and over, and fails
// after `failAfter` bytes where that is set.
class PartsInput final : public InputStream {
 public:
  PartsInput(std::string bytes, std::vector<std::size_t> parts, std::size_t failAfter = std::string::npos)
      : bytes_(std::move(bytes)), parts_(std::move(parts)), failAfter_(failAfter) {}
  long read(char* into, std::size_t room, std::string& why) override {
    if (at_ >= failAfter_) {
      why = "input/output error";
      return -1;
    }
    const std::size_t part = parts_[turn_++ % parts_.size()];
    const std::size_t n = std::min({room, part, bytes_.size() - at_, failAfter_ - at_});
    std::copy_n(bytes_.data() + at_, n, into);
    at_ += n;
    return static_cast<long>(n);
  }

 private:
  std::string bytes_;
  std::vector<std::size_t> parts_;
  std::size_t failAfter_, at_ = 0, turn_ = 0;
};

std::vector<std::string> allOf(NameList& list) {
  std::vector<std::string> names;
  while (auto name = list.next()) names.push_back(*name);
  return names;
}

}  // namespace

// However the list's parts fall, within a name, on its NUL or past the
// part read ahead, every name comes back whole and in order; the last NUL
// may be left out, and an empty name is a name.
TEST(NameList, EveryNameWholeHoweverThePartsFall) {
  std::mt19937 random(11);
  std::vector<std::string> names = {"a.drv", "", "with space.drv", "x"};
  for (int i = 0; i < 9000; ++i) {
    std::string name(1 + random() % 40, 'n');
    for (char& c : name) c = static_cast<char>(1 + random() % 255);
    names.push_back(name);
  }
  names.push_back(std::string(70000, 'L'));  // longer than the part read ahead
  names.push_back("last.drv");
  std::string list;
  for (const std::string& name : names) list += name + '\0';
  for (const bool lastNul : {true, false}) {
    const std::string bytes = lastNul ? list : list.substr(0, list.size() - 1);
    for (const std::vector<std::size_t>& parts : {std::vector<std::size_t>{1}, {7, 1, 4096}, {65536}, {1u << 20}}) {
      PartsInput input(bytes, parts);
      NameList list(input);
      EXPECT_EQ(allOf(list), names) << parts.front() << (lastNul ? " with" : " without") << " the last NUL";
      EXPECT_EQ(list.failure(), "");
    }
  }
}

// The names read ahead are those whole within the first part; a list that
// ends there has its last name among them.
TEST(NameList, TheNamesReadAheadAreWholeOnes) {
  std::string bytes;
  while (bytes.size() < 2 * NameList::kAhead) bytes += std::string("0123456789abc") + '\0';
  PartsInput input(bytes, {1000});
  NameList list(input);
  std::vector<std::string_view> ahead;
  list.eachNameAhead([&](std::string_view name) { ahead.push_back(name); });
  ASSERT_FALSE(ahead.empty());
  EXPECT_LT(ahead.size(), bytes.size() / 14);
  for (const std::string_view name : ahead) EXPECT_EQ(name, "0123456789abc");
  PartsInput shortInput(std::string("a\0bb\0ccc", 8), {2});
  NameList shortList(shortInput);
  std::vector<std::string_view> shortAhead;
  shortList.eachNameAhead([&](std::string_view name) { shortAhead.push_back(name); });
  EXPECT_EQ(shortAhead, (std::vector<std::string_view>{"a", "bb", "ccc"}));
}

// A list that cannot be read on gives the names before the failure, never
// the one it cut, and says why.
TEST(NameList, AFailureEndsTheNamesWithoutTheOneItCut) {
  const std::string bytes = std::string("one\0two\0three\0", 14);
  for (const std::size_t failAfter : {0u, 4u, 6u, 8u, 100000u}) {
    PartsInput input(bytes, {3}, failAfter);
    NameList list(input);
    const std::vector<std::string> names = allOf(list);
    std::vector<std::string> expected;
    for (const char* name : {"one", "two", "three"})
      if (bytes.find(std::string(name) + '\0') + std::string(name).size() < failAfter) expected.push_back(name);
    EXPECT_EQ(names, expected) << failAfter;
    EXPECT_EQ(list.failure(), failAfter < bytes.size() ? "input/output error" : "") << failAfter;
  }
}

}  // namespace kromatik
