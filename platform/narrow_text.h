// Conversions between UTF-16 and the 8-bit text of the current LC_CTYPE
// locale (UTF-8 under a UTF-8 locale).
#pragma once

#include <string>
#include <string_view>

// Characters that the locale's codeset cannot hold, and unpaired
// surrogates, become '?'; a null string gives an empty text.  False when
// any did, so that a caller can refuse the text rather than pass a '?' on.
bool utf16ToNarrow(const char16_t* text, std::string& out);
// The same for a counted text, which may hold NUL characters.
bool utf16ToNarrow(std::u16string_view text, std::string& out);
// Bytes that do not form a character of the locale's codeset become '?';
// false when any did.
bool narrowToUtf16(std::string_view text, std::u16string& out);

// The name of the codeset of the current LC_CTYPE locale, as nl_langinfo
// gives it ("UTF-8", "ANSI_X3.4-1968" for the "C" locale).
std::string localeCodeset();

// Why a text cannot be handed on under the current locale, in words that
// follow the place of the text: "holds characters that the locale's
// character set ANSI_X3.4-1968 cannot represent, which would become '?';
// run under a UTF-8 locale, for example with LANG=C.UTF-8".
std::string unrepresentableTextReason();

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
  bool write(const char16_t* text, std::string& out) const;
  // When the codeset keeps ASCII and `text` (not null) is ASCII alone: its
  // bytes into `out`, and true; otherwise false, `out` untouched.
  bool writeAscii(const char16_t* text, std::string& out) const;

 private:
  bool keepsAscii_;
};
