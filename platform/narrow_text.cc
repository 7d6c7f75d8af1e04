#include "platform/narrow_text.h"

#include <langinfo.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <type_traits>

#include "platform/text/unicode.h"

namespace {

constexpr char32_t kReplacement = U'?';

// Code points that UTF-16 cannot hold, which no codeset's character should
// convert to, become '?' too.
bool appendUtf16OrReplacement(char32_t character, std::u16string& out) {
  if (CCodeGenerator::isScalarValue(character)) {
    CCodeGenerator::appendUtf16(character, out);
    return true;
  }
  out += static_cast<char16_t>(kReplacement);
  return false;
}

template <typename Unit>
bool isAscii(std::basic_string_view<Unit> text) {
  return std::all_of(text.begin(), text.end(), [](Unit unit) {
    return static_cast<std::make_unsigned_t<Unit>>(unit) < 0x80;
  });
}

// The characters of UTF-16 text: pairs of surrogates joined, unpaired ones
// replaced, which clears `exact`.
std::wstring wideCharacters(std::u16string_view text, bool& exact) {
  std::wstring characters;
  characters.reserve(text.size());
  constexpr char32_t kUnpaired = 0xFFFFFFFF;  // no character has it
  CCodeGenerator::forEachCharacter(text, kUnpaired, [&characters, &exact](char32_t character) {
    if (character == kUnpaired) {
      exact = false;
      character = kReplacement;
    }
    characters += static_cast<wchar_t>(character);
  });
  return characters;
}

// One character at a time, each that the codeset cannot hold replaced;
// false when any was.
bool appendEachCharacter(std::wstring_view characters, std::mbstate_t& state, std::string& out) {
  char bytes[MB_LEN_MAX];
  bool exact = true;
  for (const wchar_t character : characters) {
    const size_t length = std::wcrtomb(bytes, character, &state);
    if (length == static_cast<size_t>(-1)) {
      state = std::mbstate_t{};
      out += static_cast<char>(kReplacement);
      exact = false;
    } else {
      out.append(bytes, length);
    }
  }
  return exact;
}

// A run of characters without NUL in one call; should one of them have no
// bytes in the codeset, the run goes again one character at a time from the
// state it started in, which gives the same bytes up to that character.
bool appendRun(std::wstring_view run, std::mbstate_t& state, std::string& out) {
  const size_t start = out.size();
  const std::mbstate_t initial = state;
  out.resize(start + run.size() * MB_CUR_MAX);
  const wchar_t* source = run.data();
  const size_t length =
      ::wcsnrtombs(out.data() + start, &source, run.size(), out.size() - start, &state);
  if (length != static_cast<size_t>(-1)) {
    out.resize(start + length);
    return true;
  }
  out.resize(start);
  state = initial;
  return appendEachCharacter(run, state, out);
}

// The bytes of ASCII text, which it is.
void copyAscii(std::u16string_view text, std::string& out) {
  out.resize(text.size());
  std::transform(text.begin(), text.end(), out.begin(),
                 [](char16_t unit) { return static_cast<char>(unit); });
}

// The conversion of text that is not ASCII alone, or of a codeset that does
// not keep ASCII; false when a character was replaced.
bool convertCharacters(std::u16string_view text, std::string& out) {
  out.clear();
  // The whole text in as few calls as its NUL characters allow: a NUL ends
  // a run, and is converted on its own, as the codeset writes it.
  bool exact = true;
  const std::wstring characters = wideCharacters(text, exact);
  const std::wstring_view all(characters);
  std::mbstate_t state{};
  size_t position = 0;
  while (position < all.size()) {
    const size_t nul = std::min(all.find(L'\0', position), all.size());
    if (nul > position) {
      exact = appendRun(all.substr(position, nul - position), state, out) && exact;
    }
    if (nul < all.size()) {
      exact = appendEachCharacter(all.substr(nul, 1), state, out) && exact;
    }
    position = nul + 1;
  }
  return exact;
}

}  // namespace

bool codesetKeepsAscii() {
  const char* const codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0);
}

std::string localeCodeset() {
  const char* const codeset = nl_langinfo(CODESET);
  return codeset != nullptr ? codeset : "";
}

std::string unrepresentableTextReason() {
  return "holds characters that the locale's character set " + localeCodeset() +
         " cannot represent, which would become '?'; run under a UTF-8 locale, for example "
         "with LANG=C.UTF-8";
}

bool utf16ToNarrow(const char16_t* text, std::string& out) {
  if (text == nullptr) {
    out.clear();
    return true;
  }
  return utf16ToNarrow(std::u16string_view(text), out);
}

bool utf16ToNarrow(std::u16string_view text, std::string& out) {
  if (isAscii(text) && codesetKeepsAscii()) {
    copyAscii(text, out);
    return true;
  }
  return convertCharacters(text, out);
}

bool NarrowTextWriter::write(const char16_t* text, std::string& out) const {
  if (text == nullptr) {
    out.clear();
    return true;
  }
  return writeAscii(text, out) || convertCharacters(text, out);
}

bool NarrowTextWriter::writeAscii(const char16_t* text, std::string& out) const {
  if (!keepsAscii_) {
    return false;
  }
  size_t length = 0;
  for (; text[length] != 0; ++length) {
    if (text[length] >= 0x80) {
      return false;
    }
  }
  copyAscii(std::u16string_view(text, length), out);
  return true;
}

bool narrowToUtf16(std::string_view text, std::u16string& out) {
  out.clear();
  if (isAscii(text) && codesetKeepsAscii()) {
    out.assign(text.begin(), text.end());
    return true;
  }
  bool exact = true;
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
      exact = false;
      ++position;
    } else {
      exact = appendUtf16OrReplacement(static_cast<char32_t>(character), out) && exact;
      position += length == 0 ? 1 : length;
    }
  }
  return exact;
}
