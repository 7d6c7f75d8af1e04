// How a host's names become the C identifiers of the generated code, and its
// file paths 8-bit file names: through the codeset of the LC_CTYPE locale
// that is current when the conversion is made, which it reads once.  The
// module converts a request with it and the program's task check the task
// file's names, so that both see the same names.
#pragma once

#include <string>
#include <string_view>

#include "model/sanitize_identifier.h"
#include "platform/narrow_text.h"

namespace CCodeGenerator {

class NameConversion {
 public:
  NameConversion() = default;

  // UTF-16 text (null gives "") in the locale's 8-bit text, made a C
  // identifier as sanitizeIdentifier makes it.  Each returns false when a
  // character of the text has no bytes in the locale's codeset and became
  // '?' (unrepresentableTextReason says so to a user).
  bool identifier(const char16_t* text, std::string& out) const;
  // The same for UTF-8 text, which is read as the UTF-16 text fromUtf8 makes of it.
  bool identifierFromUtf8(std::string_view text, std::string& out) const;
  // UTF-16 text in the locale's 8-bit text, kept as it is: a file path.
  bool path(const char16_t* text, std::string& out) const { return writer_.write(text, out); }
  bool pathFromUtf8(std::string_view text, std::string& out) const;
  // Whether UTF-8 text converts without a '?'.
  bool representsUtf8(std::string_view text) const;

 private:
  const NarrowTextWriter writer_;
  const SingleByteIdentifierRule identifierRule_;
  const bool keepsAscii_ = codesetKeepsAscii();
};

}  // namespace CCodeGenerator
