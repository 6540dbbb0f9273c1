// Arbitrary bytes through the key decoder: it must never crash, and what it
// reports must be a key the program knows.
#include <cstdlib>

#include "host/vt/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kromatik;
  for (bool utf8 : {true, false}) {
    KeyDecoder decoder(utf8);
    std::vector<Key> keys;
    for (std::size_t i = 0; i < size; ++i) decoder.feed(data[i], keys);
    decoder.expire(keys);
    if (decoder.holding()) std::abort();
    for (const Key& key : keys) {
      if (key.kind == Key::Kind::kExtended && (key.code == 0 || key.code > 140)) std::abort();
      if (key.kind == Key::Kind::kReply && key.code > 99) std::abort();  // at most two digits
    }
  }
  return 0;
}
