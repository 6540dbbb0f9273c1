#include "core/hashed_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kromatik {

// Keys added across many growths, at both fullnesses and reserved or not,
// are each found again at their own index; a key not kept is not found.
// A hash that gives every key one of few values puts many in one chain.
TEST(HashedIndex, EveryKeyIsFoundAtItsIndexThroughEveryGrowth) {
  const struct {
    const char* what;
    unsigned slotsAKey;
    std::size_t reserved;
    std::uint64_t (*hash)(std::string_view);
  } cases[] = {
      {"a quarter full", 4, 0, textHash},
      {"half full, reserved", 2, 3000, textHash},
      {"half full, reserved too few", 2, 10, textHash},
      {"colliding", 4, 0, +[](std::string_view text) -> std::uint64_t { return textHash(text) % 7 * 0x100000001ULL; }},
  };
  for (const auto& c : cases) {
    HashedIndex index(c.slotsAKey);
    index.reserve(c.reserved);
    std::vector<std::string> keys;
    const auto find = [&](const std::string& key) {
      return index.find(
          c.hash(key), static_cast<std::uint32_t>(keys.size()), [&](std::uint32_t held) { return keys[held] == key; },
          [&](std::uint32_t held) { return c.hash(keys[held]); });
    };
    for (int i = 0; i < 3000; ++i) {
      const std::string key = "name" + std::to_string(i);
      ASSERT_EQ(find(key), keys.size()) << c.what << " " << key;  // new: the next index
      keys.push_back(key);
    }
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(find(keys[i]), i) << c.what << " " << keys[i];
    EXPECT_EQ(find("name3000"), keys.size()) << c.what;
  }
}

}  // namespace kromatik
