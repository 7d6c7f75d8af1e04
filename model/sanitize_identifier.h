// Turning a text from the host (a task name, for example) into a C identifier.
#pragma once

#include <string>

namespace CCodeGenerator {

// Keeps the bytes that the current LC_CTYPE locale classifies as letters or
// digits, and '_'; removes every multibyte character whole. An empty result
// becomes "_INVALID_IDENTIFIER_REPLACED_", and a leading digit gets a '_' in
// front.
void sanitizeIdentifier(std::string& text);

// The bytes below 0x80 that the current LC_CTYPE locale keeps, looked up
// once for many texts.
class SingleByteIdentifierRule {
 public:
  SingleByteIdentifierRule();
  bool keeps(unsigned char byte) const { return byte < 0x80 && kept_[byte]; }

 private:
  bool kept_[0x80];
};

// sanitizeIdentifier for text known to hold only bytes below 0x80 under a
// codeset for which codesetKeepsAscii() holds, where each byte is a
// character: no character lengths are looked at.
void sanitizeSingleByteIdentifier(std::string& text, const SingleByteIdentifierRule& rule);

}  // namespace CCodeGenerator
