// Texts of a user's file that a message repeats: a name, a number, a value.
// Such a text may be any length (a number of a hundred million digits), and a
// message needs only enough of it to be recognised.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace CCodeGenerator {

// The longest text a message repeats whole, in bytes.
inline constexpr size_t kEchoLimit = 100;

// `text` when it is at most kEchoLimit bytes; otherwise its first bytes up
// to that limit, cut before a UTF-8 character that would not fit whole,
// followed by "...".
inline std::string shortenedForMessage(std::string_view text) {
  if (text.size() <= kEchoLimit)
    return std::string(text);
  size_t end = kEchoLimit;
  // A byte 10xxxxxx continues a character that starts before it.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  return std::string(text.substr(0, end)) + "...";
}

}  // namespace CCodeGenerator
