// Hexadecimal digits, either case.
#pragma once

#include <cstddef>
#include <string_view>

namespace CCodeGenerator {

// The value of a hexadecimal digit, or -1 for any other character.
constexpr int hexDigitValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// When `text` holds two hexadecimal digits at `at` and `at + 1`: the byte
// they write into `byte`, and true; otherwise false, `byte` untouched.  The
// "\xHH" escapes take exactly two digits this way.
constexpr bool readHexByte(std::string_view text, size_t at, char& byte) {
  if (at >= text.size() || text.size() - at < 2)
    return false;
  const int high = hexDigitValue(text[at]);
  const int low = hexDigitValue(text[at + 1]);
  if (high < 0 || low < 0)
    return false;
  byte = static_cast<char>(high * 16 + low);
  return true;
}

}  // namespace CCodeGenerator
