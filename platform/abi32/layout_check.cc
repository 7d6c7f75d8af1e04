// Compile-only check of the boundary records as a 32-bit x86 build lays them
// out: g++ -m32 -std=c++20 -fsyntax-only -I<repository> platform/abi32/layout_check.cc
#include <cstddef>

#include "platform/bstr.h"
#include "platform/variant.h"
#include "plugin/code_gen_request.h"  // the request records assert their own layout
#include "plugin/hbw_interfaces.h"    // and so does ErrorReport

#if defined(__i386__)
// The offsets below assume 4-byte pointers, so the target's data model is confirmed first.
static_assert(sizeof(void*) == 4);
static_assert(sizeof(BSTR) == 4);
static_assert(sizeof(VARIANT) == 16);
// An upper bound, because 8-byte members such as double may be aligned to 4 inside a struct on
// 32-bit x86.
static_assert(alignof(VARIANT) <= 8);
static_assert(offsetof(VARIANT, vt) == 0);
static_assert(offsetof(VARIANT, wReserved1) == 2);
static_assert(offsetof(VARIANT, wReserved2) == 4);
static_assert(offsetof(VARIANT, wReserved3) == 6);
// The value members share offset 8, behind vt and three reserved 16-bit words: 2 + 3 * 2 = 8.
static_assert(offsetof(VARIANT, lVal) == 8);
static_assert(offsetof(VARIANT, llVal) == 8);
static_assert(offsetof(VARIANT, dblVal) == 8);
static_assert(offsetof(VARIANT, date) == 8);
static_assert(offsetof(VARIANT, boolVal) == 8);
static_assert(offsetof(VARIANT, cyVal) == 8);
static_assert(offsetof(VARIANT, bstrVal) == 8);
static_assert(offsetof(VARIANT, parray) == 8);
static_assert(offsetof(VARIANT, pvarVal) == 8);
// decVal overlays the whole record instead of the value area, since DECIMAL takes all 16 bytes.
// Its first two bytes coincide with vt, and scale at 2 begins right after them.
static_assert(offsetof(VARIANT, decVal) == 0);
static_assert(sizeof(DECIMAL) == 16);
static_assert(offsetof(DECIMAL, scale) == 2);
static_assert(offsetof(DECIMAL, sign) == 3);
static_assert(offsetof(DECIMAL, Hi32) == 4);
// Lo32 comes before Mid32, so the two read as one little-endian 64-bit integer at offset 8.
static_assert(offsetof(DECIMAL, Lo32) == 8);
static_assert(offsetof(DECIMAL, Mid32) == 12);
static_assert(sizeof(CY) == 8);
static_assert(sizeof(SAFEARRAYBOUND) == 8);
static_assert(offsetof(SAFEARRAYBOUND, lLbound) == 4);
static_assert(offsetof(SAFEARRAY, cDims) == 0);
static_assert(offsetof(SAFEARRAY, fFeatures) == 2);
static_assert(offsetof(SAFEARRAY, cbElements) == 4);
static_assert(offsetof(SAFEARRAY, cLocks) == 8);
static_assert(offsetof(SAFEARRAY, pvData) == 12);
static_assert(offsetof(SAFEARRAY, rgsabound) == 16);
// The 16 bytes before rgsabound plus one 8-byte bound.
static_assert(sizeof(SAFEARRAY) == 24);
#else
#error "compile this check with -m32 for 32-bit x86"
#endif
