// Conversions between UTF-16 and the 8-bit text of the current LC_CTYPE
// locale (UTF-8 under a UTF-8 locale).
#pragma once

#include <string>
#include <string_view>

// Characters that the locale's codeset cannot hold, and unpaired
// surrogates, become '?'; a null string gives an empty text.
void utf16ToNarrow(const char16_t* text, std::string& out);
// The same for a counted text, which may hold NUL characters.
void utf16ToNarrow(std::u16string_view text, std::string& out);
// Bytes that do not form a character of the locale's codeset become '?'.
void narrowToUtf16(std::string_view text, std::u16string& out);

// True when the codeset of the current LC_CTYPE locale writes every
// character below 0x80 as the one byte of that value and has no shift
// states: UTF-8, and ASCII (the "C" locale).  Text made of such characters
// alone then converts byte for byte, and each of its bytes is a character.
bool codesetKeepsAscii();

// Converts many texts under the LC_CTYPE locale current when it was made,
// looking at the locale's codeset once rather than for every text.  The
// results are those of utf16ToNarrow.
class NarrowTextWriter {
 public:
  NarrowTextWriter() : keepsAscii_(codesetKeepsAscii()) {}

  // utf16ToNarrow(text, out).
  void write(const char16_t* text, std::string& out) const;
  // When the codeset keeps ASCII and `text` (not null) is ASCII alone: its
  // bytes into `out`, and true; otherwise false, `out` untouched.
  bool writeAscii(const char16_t* text, std::string& out) const;

 private:
  bool keepsAscii_;
};
