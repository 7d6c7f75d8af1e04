// Scalar values as text, in the form the variant conversion to a string
// gives them for English (United States) without flags.
#pragma once

#include <string>

#include "platform/variant.h"

// Fills `out` with the text of a scalar value and returns true:
// - integers in decimal; VT_BOOL as -1 (true) or 0 (false);
// - VT_R4 and VT_R8 as the shortest text that reads back as the same value,
//   with an exponent in the form 1e+20 for very large and small magnitudes;
// - VT_CY and VT_DECIMAL in plain decimal without trailing fractional zeros;
// - VT_DATE as M/D/YYYY h:mm:ss AM, only the date when the time is midnight,
//   only the time on the day 0 (30 December 1899);
// - VT_BSTR as its text, VT_EMPTY as the empty text.
// Returns false, leaving `out` empty, for NaN, infinities, dates out of
// range, VT_NULL, VT_ERROR, arrays, references and every other type.
bool variantToText(const VARIANT& value, std::u16string& out);

// Appends to `out` the text variantToText gives a value of any type but
// VT_BSTR, which is ASCII, and returns true; returns false, leaving `out` as
// it was, where variantToText does, and for VT_BSTR.
bool appendVariantAsciiText(const VARIANT& value, std::string& out);
