/*
 * Converts between UTF-8 and UTF-16 one code point at a time. Toward UTF-8, forEachCharacter joins
 * the surrogate pairs and appendUtf8 encodes each result. Toward UTF-16, fromUtf8 decodes and
 * checks the bytes itself and passes each multi-byte character to appendUtf16. Malformed text
 * fails no call: it becomes U+FFFD and reading goes on behind it.
 */
#include "platform/text/unicode.h"

namespace CCodeGenerator {

// Picks the shortest form that holds the value: U+20AC takes three bytes, E2 82 AC. Surrogates and
// values above U+10FFFF are not checked for here.
void appendUtf8(char32_t character, std::string& out) {
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (character < 0x800) {
    out += static_cast<char>(0xC0 | (character >> 6));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    out += static_cast<char>(0xE0 | (character >> 12));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (character >> 18));
    out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  }
}

void appendUtf16(char32_t character, std::u16string& out) {
  if (character > 0xFFFF) {
    // U+1F600 leaves the offset 0xF600: its upper ten bits, 0x3D, give 0xD83D, its lower ten,
    // 0x200, give 0xDE00.
    const char32_t offset = character - 0x10000;
    out += static_cast<char16_t>(0xD800 + (offset >> 10));
    out += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
  } else {
    out += static_cast<char16_t>(character);
  }
}

std::string toUtf8(std::u16string_view text) {
  std::string out;
  // A lower bound, since each unit gives at least one byte.
  out.reserve(text.size());
  forEachCharacter(text, kReplacementCharacter,
                   [&out](char32_t character) { appendUtf8(character, out); });
  return out;
}

std::string toUtf8(const char16_t* text) {
  return text == nullptr ? std::string() : toUtf8(std::u16string_view(text));
}

std::u16string fromUtf8(std::string_view text) {
  std::u16string out;
  // An upper bound: no sequence gives more units than it has bytes.
  out.reserve(text.size());
  const size_t size = text.size();
  size_t i = 0;
  while (i < size) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      ++i;
      continue;
    }
    // The length of the sequence and the range of its second byte, which
    // rules out overlong forms, surrogates and values above U+10FFFF.
    size_t length = 0;
    char32_t character = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      character = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      character = lead & 0x0F;
      low = lead == 0xE0 ? 0xA0 : 0x80;
      high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      character = lead & 0x07;
      low = lead == 0xF0 ? 0x90 : 0x80;
      high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
      out += static_cast<char16_t>(kReplacementCharacter);
      ++i;
      continue;
    }
    size_t taken = 1;
    for (; taken < length && i + taken < size; ++taken) {
      const auto next = static_cast<unsigned char>(text[i + taken]);
      if (next < low || next > high)
        break;
      character = (character << 6) | (next & 0x3F);
      // Only the second byte has a narrowed range; later ones may be any continuation byte.
      low = 0x80;
      high = 0xBF;
    }
    if (taken < length) {
      out += static_cast<char16_t>(kReplacementCharacter);
    } else {
      appendUtf16(character, out);
    }
    // The byte that broke a sequence is not counted, so it is read again as a lead: E2 C3 A9 gives
    // U+FFFD, then U+00E9. At least the lead is taken, so the loop always advances.
    i += taken;
  }
  return out;
}

}  // namespace CCodeGenerator
