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
