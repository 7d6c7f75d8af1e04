// Hashing and equality of names that ignore ASCII letter case and nothing
// else, for the hash tables that index what the model's rules match with
// equalsIgnoringAsciiCase.  Bytes outside A-Z are compared as they are, in
// every locale.  Both are transparent: a table of std::string keys is
// searched with a std::string_view without a copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/text/ascii.h"

namespace CCodeGenerator {

struct AsciiFoldedHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const {
    // The folded bytes a word at a time, each multiplied in, and the sum
    // mixed at the end so that every bit of it counts in the low ones.
    uint64_t hash = 0x243F6A8885A308D3ull ^ text.size();
    const auto mix = [&hash](uint64_t word) {
      hash = (hash ^ foldAsciiCaseOfWord(word)) * 0x9E3779B97F4A7C15ull;
      hash = (hash << 27) | (hash >> 37);
    };
    const char* bytes = text.data();
    size_t left = text.size();
    for (; left >= 8; bytes += 8, left -= 8) {
      uint64_t word;
      std::memcpy(&word, bytes, sizeof word);
      mix(word);
    }
    if (left > 0) {
      uint64_t word = 0;
      for (size_t i = 0; i < left; ++i) {
        word |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
      }
      mix(word);
    }
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 33;
    hash *= 0xC4CEB9FE1A85EC53ull;
    hash ^= hash >> 33;
    return static_cast<size_t>(hash);
  }
};

struct AsciiFoldedEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    return a == b || equalsIgnoringAsciiCase(a, b);  // the common case first, without folding
  }
};

}  // namespace CCodeGenerator
