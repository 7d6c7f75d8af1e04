// The identifiers of C text that the generator writes without template
// tokens of its own (a parameter's type text, a lookup table's name), for
// the constructs of the template that the text names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace CCodeGenerator {

namespace text_identifiers {

// What a byte can start: a word (a letter, `_`, a byte above 0x7F), a
// number, a literal, a comment or a number after `.`; anything else.
enum Class : uint8_t { kOther, kWord, kDigit, kQuote, kSlash, kDot };

struct Classes {
  Class of[256];
  constexpr Classes() : of() {
    for (int c = 0; c < 256; ++c) {
      of[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80 ? kWord
              : c >= '0' && c <= '9'                                                    ? kDigit
              : c == '"' || c == '\''                                                   ? kQuote
              : c == '/'                                                                ? kSlash
              : c == '.'                                                                ? kDot
                                                                                        : kOther;
    }
  }
};
inline constexpr Classes kClasses;

inline Class classOf(char c) {
  return kClasses.of[static_cast<unsigned char>(c)];
}

inline bool isWordByte(char c) {
  const Class kind = classOf(c);
  return kind == kWord || kind == kDigit;
}

// The position after the literal that starts at `start` with `quote`, an
// unterminated one ending at the end of the line.
inline size_t skipLiteral(std::string_view text, size_t start, char quote) {
  size_t p = start + 1;
  while (p < text.size() && text[p] != quote && text[p] != '\n')
    p += text[p] == '\\' ? 2 : 1;
  return p < text.size() && text[p] == quote ? p + 1 : p;
}

}  // namespace text_identifiers

// Calls `visit` with every identifier of `text`, in order, as often as it
// stands there, until `visit` returns true; returns whether it did.  The
// identifiers are the words outside comments, string literals and
// character constants that do not start with a digit (a number's suffix or
// exponent is part of the number); a byte above 0x7F counts as a letter, as
// the locale's letters of a converted name may be such bytes.  The views
// are into `text`.
template <typename Visit>
bool anyIdentifier(std::string_view text, Visit visit) {
  using namespace text_identifiers;
  const size_t size = text.size();
  size_t p = 0;
  while (p < size) {
    const char c = text[p];
    switch (classOf(c)) {
      case kOther:
        ++p;
        break;
      case kWord: {
        const size_t start = p;
        while (++p < size && isWordByte(text[p])) {
        }
        if (visit(text.substr(start, p - start)))
          return true;
        break;
      }
      case kQuote:
        p = skipLiteral(text, p, c);
        break;
      case kSlash:
        if (p + 1 < size && text[p + 1] == '/') {
          const size_t end = text.find('\n', p);
          p = end == std::string_view::npos ? size : end;
        } else if (p + 1 < size && text[p + 1] == '*') {
          const size_t end = text.find("*/", p + 2);
          p = end == std::string_view::npos ? size : end + 2;
        } else {
          ++p;
        }
        break;
      case kDot:
        if (p + 1 >= size || classOf(text[p + 1]) != kDigit) {
          ++p;
          break;
        }
        [[fallthrough]];
      case kDigit:
        // A number, with the signs of its exponent: 1e-5, 0x1p+3.
        while (++p < size) {
          const char d = text[p];
          const char before = text[p - 1];
          if (!isWordByte(d) && d != '.' &&
              !((d == '+' || d == '-') &&
                (before == 'e' || before == 'E' || before == 'p' || before == 'P')))
            break;
        }
        break;
    }
  }
  return false;
}

}  // namespace CCodeGenerator
