#include "model/name_conversion.h"

#include <algorithm>

#include "platform/text/unicode.h"

namespace CCodeGenerator {
namespace {

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

bool NameConversion::identifier(const char16_t* text, std::string& out) const {
  if (text != nullptr && writer_.writeAscii(text, out)) {
    sanitizeSingleByteIdentifier(out, identifierRule_);
    return true;
  }
  const bool exact = writer_.write(text, out);
  sanitizeIdentifier(out);
  return exact;
}

bool NameConversion::identifierFromUtf8(std::string_view text, std::string& out) const {
  if (keepsAscii_ && isAscii(text)) {
    out.assign(text);
    sanitizeSingleByteIdentifier(out, identifierRule_);
    return true;
  }
  return identifier(fromUtf8(text).c_str(), out);
}

bool NameConversion::pathFromUtf8(std::string_view text, std::string& out) const {
  return writer_.write(fromUtf8(text).c_str(), out);
}

bool NameConversion::representsUtf8(std::string_view text) const {
  if (keepsAscii_ && isAscii(text))
    return true;
  std::string ignored;
  return utf16ToNarrow(std::u16string_view(fromUtf8(text)), ignored);
}

}  // namespace CCodeGenerator
