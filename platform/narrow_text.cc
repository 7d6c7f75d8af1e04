#include "platform/narrow_text.h"

#include <climits>
#include <cwchar>

namespace {

constexpr char32_t kReplacement = U'?';

bool isHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

void appendUtf16(char32_t character, std::u16string& out) {
  if (character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
    out += static_cast<char16_t>(kReplacement);
  } else if (character > 0xFFFF) {
    const char32_t offset = character - 0x10000;
    out += static_cast<char16_t>(0xD800 + (offset >> 10));
    out += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
  } else {
    out += static_cast<char16_t>(character);
  }
}

}  // namespace

void utf16ToNarrow(const char16_t* text, std::string& out) {
  if (text == nullptr) {
    out.clear();
    return;
  }
  utf16ToNarrow(std::u16string_view(text), out);
}

void utf16ToNarrow(std::u16string_view text, std::string& out) {
  out.clear();
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t character = text[i];
    if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      character = 0x10000 + ((character - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (isHighSurrogate(text[i]) || isLowSurrogate(text[i])) {
      character = kReplacement;
    }
    const size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(character), &state);
    if (length == static_cast<size_t>(-1)) {
      state = std::mbstate_t{};
      out += static_cast<char>(kReplacement);
    } else {
      out.append(bytes, length);
    }
  }
}

void narrowToUtf16(std::string_view text, std::u16string& out) {
  out.clear();
  std::mbstate_t state{};
  size_t position = 0;
  while (position < text.size()) {
    wchar_t character = 0;
    const size_t length =
        std::mbrtowc(&character, text.data() + position, text.size() - position, &state);
    if (length == static_cast<size_t>(-1) || length == static_cast<size_t>(-2)) {
      // An invalid or incomplete sequence: replace its first byte and go on.
      state = std::mbstate_t{};
      out += static_cast<char16_t>(kReplacement);
      ++position;
    } else {
      appendUtf16(static_cast<char32_t>(character), out);
      position += length == 0 ? 1 : length;
    }
  }
}
