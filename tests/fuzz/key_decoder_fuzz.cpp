// Arbitrary bytes through the key decoder: it must never crash, what it
// reports must be a key the program knows, and reads cut anywhere must give
// what the bytes give one by one.
#include <cctype>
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
    KeyDecoder reads(utf8);
    std::vector<Key> readKeys;
    const std::size_t cut = size == 0 ? 0 : data[0] % size;
    reads.feed(data, cut, readKeys);
    reads.feed(data + cut, size - cut, readKeys);
    reads.expire(readKeys);
    if (readKeys != keys) std::abort();
    for (const Key& key : keys) {
      if (key.kind == Key::Kind::kExtended && (key.code == 0 || key.code > 140)) std::abort();
    }
    // A reply is given back to the terminal: only its own safe forms.
    for (const TerminalReply& reply : decoder.popReplies()) {
      if (reply.kind == TerminalReply::Kind::kCursorStyle && (reply.style < 0 || reply.style > 99)) std::abort();
      for (char c : reply.colour)
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '/' && c != ':' && c != 'r' && c != 'g' && c != 'b')
          std::abort();
    }
  }
  return 0;
}
