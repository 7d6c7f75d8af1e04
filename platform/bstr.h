// Length-prefixed UTF-16 strings as they cross the host boundary.
//
// A BSTR points at UTF-16 code units. The 32-bit byte length of the text
// (terminator excluded) sits in the four bytes before it, and a 16-bit NUL
// follows it. The whole string is one malloc block that starts at the length
// prefix, so either side of a module boundary can release the other side's
// strings with SysFreeString, or with free() on the prefix.
#pragma once

#include <cstdint>

using BSTR = char16_t*;
#if defined(__i386__)
static_assert(sizeof(BSTR) == 4);
#endif

extern "C" {

// A copy of the NUL-terminated `text`; null when `text` is null or memory is short.
BSTR SysAllocString(const char16_t* text);
// A string of `length` code units copied from `text`, or zero-filled when
// `text` is null; null when memory is short.
BSTR SysAllocStringLen(const char16_t* text, uint32_t length);
// The length in code units, 0 for a null string.
uint32_t SysStringLen(BSTR text);
// The length in bytes as held in the prefix, 0 for a null string.
uint32_t SysStringByteLen(BSTR text);
// Releases a string; a null string is ignored.
void SysFreeString(BSTR text);

}  // extern "C"
