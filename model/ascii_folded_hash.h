// Hashing and equality of names that ignore ASCII letter case and nothing
// else, for the hash tables that index what the model's rules match with
// equalsIgnoringAsciiCase.  Bytes outside A-Z are compared as they are, in
// every locale.  Both are transparent: a table of std::string keys is
// searched with a std::string_view without a copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace CCodeGenerator {

constexpr char foldAsciiCase(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

struct AsciiFoldedHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const {
    // FNV-1a over the folded bytes.
    uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
      hash ^= static_cast<unsigned char>(foldAsciiCase(c));
      hash *= 1099511628211ull;
    }
    return static_cast<size_t>(hash);
  }
};

struct AsciiFoldedEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size())
      return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (foldAsciiCase(a[i]) != foldAsciiCase(b[i]))
        return false;
    }
    return true;
  }
};

}  // namespace CCodeGenerator
