// UTF-8 and UTF-16 text: surrogate pairs, the encodings of one character, and
// whole-text conversions that replace what does not form a character with
// U+FFFD, whatever the locale.
#pragma once

#include <string>
#include <string_view>

namespace CCodeGenerator {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

constexpr bool isHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool isLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}
constexpr bool isSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDFFF;
}
// A code point that is not a surrogate: what UTF-8 and UTF-16 can encode.
constexpr bool isScalarValue(char32_t character) {
  return character <= 0x10FFFF && !isSurrogate(character);
}
constexpr char32_t joinSurrogates(char16_t high, char16_t low) {
  return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) +
         (static_cast<char32_t>(low) - 0xDC00);
}

// Calls `visit` with each character of UTF-16 text in order: a high
// surrogate followed by a low one gives the character of the pair, any other
// surrogate gives `unpaired`.
template <typename Visit>
void forEachCharacter(std::u16string_view text, char32_t unpaired, Visit&& visit) {
  const size_t size = text.size();
  for (size_t i = 0; i < size; ++i) {
    const char16_t unit = text[i];
    if (isHighSurrogate(unit) && i + 1 < size && isLowSurrogate(text[i + 1])) {
      visit(joinSurrogates(unit, text[i + 1]));
      ++i;
    } else if (isSurrogate(unit)) {
      visit(unpaired);
    } else {
      visit(static_cast<char32_t>(unit));
    }
  }
}

// The encodings of one scalar value (isScalarValue), appended to `out`.
void appendUtf8(char32_t character, std::string& out);
void appendUtf16(char32_t character, std::u16string& out);

// UTF-16 as UTF-8; an unpaired surrogate becomes U+FFFD, a null string an
// empty text.  The counted form keeps NUL characters.
std::string toUtf8(std::u16string_view text);
std::string toUtf8(const char16_t* text);

// UTF-8 as UTF-16.  Each longest run of bytes that begins a character but is
// not one (a stray continuation byte, a cut or overlong sequence, a
// surrogate or a value above U+10FFFF) becomes one U+FFFD.
std::u16string fromUtf8(std::string_view text);

}  // namespace CCodeGenerator
