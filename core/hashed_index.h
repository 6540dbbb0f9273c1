// The indexes of keys kept by the caller, in order, found by their hash:
// open addressing over a table of some slots a key (a quarter full where
// speed matters most, half where memory does), each slot holding
// the hash's high half and the key's index + 1 (0 where free), so that a
// key is compared only where its hash's half agrees. No node a key: a log
// names its files millions of times, and a folder may hold a million names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace kromatik {

// A text's hash, eight bytes at a time: the keys are names, most short.
inline std::uint64_t textHash(std::string_view text) {
  std::uint64_t hash = 0x9e3779b97f4a7c15ULL ^ text.size();
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    hash = (hash ^ word) * 0xff51afd7ed558ccdULL;
    hash ^= hash >> 32;
  }
  // The last bytes: the last eight read whole where there are eight (a
  // load of fixed size, no call), those already hashed shifted out.
  std::uint64_t rest = 0;
  if (text.size() >= 8) {
    std::memcpy(&rest, text.data() + text.size() - 8, 8);
    rest = at == text.size() ? 0 : rest >> (8 * (8 - (text.size() - at)));
  } else {
    for (std::size_t i = 0; i < text.size(); ++i) rest |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
  }
  hash ^= rest;
  // Mixed so that the low bits, which pick the slot, hang on every byte.
  hash = (hash ^ (hash >> 33)) * 0xff51afd7ed558ccdULL;
  hash = (hash ^ (hash >> 33)) * 0xc4ceb9fe1a85ec53ULL;
  return hash ^ (hash >> 33);
}

class HashedIndex {
 public:
  explicit HashedIndex(unsigned slotsAKey = 4) : slotsAKey_(slotsAKey) {}
  // Room for that many keys, asked for before the first: the table is not
  // grown, and never held twice while it grows.
  void reserve(std::size_t keys) {
    std::size_t slots = 64;
    while (slots < slotsAKey_ * (keys + 1)) slots *= 2;
    if (slots_.empty()) slots_.assign(slots, 0);
  }

  // The index of the key of this hash that same(index) accepts; where none
  // does, `count` (the number of keys kept so far), which the caller then
  // keeps as its next key. hashOf(index) gives a kept key's hash again when
  // the table grows.
  template <typename Same, typename HashOf>
  std::uint32_t find(std::uint64_t hash, std::uint32_t count, const Same& same, const HashOf& hashOf) {
    if (slotsAKey_ * (std::size_t{count} + 1) > slots_.size()) grow(count, hashOf);
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const std::uint64_t held = slots_[slot];
      if (held == 0) {
        slots_[slot] = slotOf(hash, count);
        return count;
      }
      const auto index = static_cast<std::uint32_t>(held) - 1;
      if (static_cast<std::uint32_t>(held >> 32) == tag && same(index)) return index;
    }
  }

 private:
  static std::uint64_t slotOf(std::uint64_t hash, std::uint32_t index) { return (hash >> 32) << 32 | (index + 1u); }

  template <typename HashOf>
  void grow(std::uint32_t count, const HashOf& hashOf) {
    std::vector<std::uint64_t> slots(slots_.empty() ? 64 : 2 * slots_.size(), 0);
    const std::size_t mask = slots.size() - 1;
    for (std::uint32_t index = 0; index < count; ++index) {
      const std::uint64_t hash = hashOf(index);
      std::size_t slot = hash & mask;
      while (slots[slot] != 0) slot = (slot + 1) & mask;
      slots[slot] = slotOf(hash, index);
    }
    slots_ = std::move(slots);
  }

  unsigned slotsAKey_;
  std::vector<std::uint64_t> slots_;
};

}  // namespace kromatik
