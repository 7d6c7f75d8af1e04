// ASCII letter case: folding, and equality and order ignoring it.  Only the
// letters A-Z and a-z are folded; every other byte (those of UTF-8
// characters among them) stands for itself, in every locale.  The names of a
// template are matched either exactly or with these; which one is the
// caller's rule.  Called for every parameter of every step, so all inline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace CCodeGenerator {

// A-Z made a-z; any other unit as it is.  For bytes and for UTF-16 units.
template <typename Unit>
constexpr Unit foldAsciiCase(Unit c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<Unit>(c - 'A' + 'a') : c;
}

// Eight bytes at a time: each byte of A-Z in `word` made a-z, every other
// byte left as it is.
constexpr uint64_t foldAsciiCaseOfWord(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  const uint64_t low = word & ~kHighBits;  // no sum below carries into the next byte
  const uint64_t atLeastA = low + (0x80 - 'A') * kOnes;
  const uint64_t aboveZ = low + (0x80 - 'Z' - 1) * kOnes;
  const uint64_t upperCase = atLeastA & ~aboveZ & ~word & kHighBits;
  return word | (upperCase >> 2);
}

// True when the two texts are equal ignoring ASCII letter case.
inline bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const size_t size = a.size();
  if (size != b.size()) {
    return false;
  }
  const char* const left = a.data();
  const char* const right = b.data();
  for (size_t i = 0; i < size; ++i) {
    const char l = left[i];
    const char r = right[i];
    // Unequal bytes match only as the two cases of one letter: equal with
    // the case bit set, and a-z then.
    if (l != r && ((l | 0x20) != (r | 0x20) || static_cast<unsigned char>((l | 0x20) - 'a') > 25)) {
      return false;
    }
  }
  return true;
}

// Orders texts ignoring ASCII letter case: letters fold to lower case, bytes
// compare unsigned, and a text comes before the longer ones it begins.
// Negative, zero or positive as `a` comes before, with or after `b`.
inline int compareIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < common; ++i) {
    const auto left = static_cast<unsigned char>(foldAsciiCase(a[i]));
    const auto right = static_cast<unsigned char>(foldAsciiCase(b[i]));
    if (left != right) {
      return left < right ? -1 : 1;
    }
  }
  if (a.size() == b.size()) {
    return 0;
  }
  return a.size() < b.size() ? -1 : 1;
}

// A plain ASCII name: not empty, of letters, digits and '_', and not
// beginning with a digit.
inline bool isAsciiIdentifier(std::string_view text) {
  if (text.empty() || (text[0] >= '0' && text[0] <= '9'))
    return false;
  for (const char c : text) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!plain)
      return false;
  }
  return true;
}

}  // namespace CCodeGenerator
