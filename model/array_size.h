// What an ARRAY_SIZE directive says when it is a number: the template's
// error of a size that no array can have, and the lint's warning of a local
// array too large for the stack both read it here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace CCodeGenerator {

// The largest local array that the lint lets pass without a warning: a
// generated function's step variables live on the stack.
inline constexpr uint64_t kLargestLocalArray = uint64_t(1) << 20;  // 1 MiB

// The value of an ARRAY_SIZE text that is an integer literal (decimal, or
// hexadecimal with 0x), with a sign and parentheses around it allowed and
// blanks around any of them; nothing for any other text, and for a number
// beyond 64 bits.
std::optional<int64_t> arraySizeNumber(std::string_view text);

// Why an ARRAY_SIZE text can size no array, in words that follow the
// directive's name ("is empty, ..."); "" when it can.
std::string arraySizeProblem(std::string_view text);

// The bytes of one element of a parameter declared with `typeText` ("double",
// "unsigned char", "const int16_t"); nothing for a type whose size is not
// known without the headers (a struct, a typedef of the template).
std::optional<uint64_t> elementBytes(std::string_view typeText);

// "16 GiB", "1.5 MiB", "640 KiB", "12 bytes".
std::string byteSizeText(uint64_t bytes);

}  // namespace CCodeGenerator
