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

void NameConversion::identifier(const char16_t* text, std::string& out) const {
  if (text != nullptr && writer_.writeAscii(text, out)) {
    sanitizeSingleByteIdentifier(out, identifierRule_);
  } else {
    writer_.write(text, out);
    sanitizeIdentifier(out);
  }
}

void NameConversion::identifierFromUtf8(std::string_view text, std::string& out) const {
  if (keepsAscii_ && isAscii(text)) {
    out.assign(text);
    sanitizeSingleByteIdentifier(out, identifierRule_);
    return;
  }
  identifier(fromUtf8(text).c_str(), out);
}

void NameConversion::pathFromUtf8(std::string_view text, std::string& out) const {
  writer_.write(fromUtf8(text).c_str(), out);
}

}  // namespace CCodeGenerator
