#include "model/sanitize_identifier.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/narrow_text.h"

namespace CCodeGenerator {
namespace {

bool isKept(unsigned char byte) {
  return std::isalnum(byte) != 0 || byte == '_';
}

// Under a codeset where every byte below 0x80 is a character of its own,
// text of such bytes alone needs no look at character lengths.
bool isSingleByteText(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
         codesetKeepsAscii();
}

// The kept bytes as an identifier.
void finish(std::string& kept) {
  if (kept.empty()) {
    kept = "_INVALID_IDENTIFIER_REPLACED_";
  } else if (kept.front() >= '0' && kept.front() <= '9') {
    kept.insert(kept.begin(), '_');
  }
}

}  // namespace

SingleByteIdentifierRule::SingleByteIdentifierRule() {
  for (unsigned char byte = 0; byte < 0x80; ++byte) {
    kept_[byte] = isKept(byte);
  }
}

void sanitizeSingleByteIdentifier(std::string& text, const SingleByteIdentifierRule& rule) {
  text.erase(std::remove_if(text.begin(), text.end(),
                            [&](char c) { return !rule.keeps(static_cast<unsigned char>(c)); }),
             text.end());
  finish(text);
}

void sanitizeIdentifier(std::string& text) {
  if (isSingleByteText(text)) {
    text.erase(std::remove_if(text.begin(), text.end(),
                              [](char c) { return !isKept(static_cast<unsigned char>(c)); }),
               text.end());
    finish(text);
    return;
  }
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
    if (isKept(byte)) {
      kept += static_cast<char>(byte);
    }
    if (length < 0) {
      std::mblen(nullptr, 0);  // an invalid byte leaves the state undefined
    }
    ++i;
  }
  finish(kept);
  text = std::move(kept);
}

}  // namespace CCodeGenerator
