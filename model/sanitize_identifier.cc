#include "model/sanitize_identifier.h"

#include <cctype>
#include <cstdlib>

namespace CCodeGenerator {

void sanitizeIdentifier(std::string& text) {
  std::string kept;
  std::mblen(nullptr, 0);  // reset the shift state of stateful encodings
  size_t i = 0;
  while (i < text.size()) {
    const int length = std::mblen(text.data() + i, text.size() - i);
    if (length > 1) {
      // Characters of more than one byte are never kept: a C identifier is
      // built from single-byte letters and digits only.
      i += static_cast<size_t>(length);
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    if (std::isalnum(byte) != 0 || byte == '_') {
      kept += static_cast<char>(byte);
    }
    if (length < 0) {
      std::mblen(nullptr, 0);  // an invalid byte leaves the state undefined
    }
    ++i;
  }
  if (kept.empty()) {
    text = "_INVALID_IDENTIFIER_REPLACED_";
    return;
  }
  if (kept.front() >= '0' && kept.front() <= '9') {
    kept.insert(kept.begin(), '_');
  }
  text = kept;
}

}  // namespace CCodeGenerator
