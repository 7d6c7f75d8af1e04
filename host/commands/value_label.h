// Configured values as short text for people to read, in the labels of the
// task graph: what a value is, not the C that the generator writes for it.
#pragma once

#include <string>

#include "platform/variant.h"

namespace OrvekHost {

// The value as one line of UTF-8 text:
// - numbers as the task file writes them (2, -1000, 0.5), booleans as true
//   and false, a DATE as 2023-11-14T09:00:00, EMPTY as empty and NULL as
//   null, an ERROR as ERROR 0x80020004;
// - a string in double quotes with C escapes for quotes, backslashes and
//   control characters ("a\"b\n");
// - an array in braces, rows of a second dimension in braces of their own
//   ({1, 2}, {{1, 2}, {3, 4}}); after kShownElements elements of one level
//   the rest is "…", and an array of more elements than shown ends with the
//   count of its elements, "(100 values)".
// A text (of an array: its elements, before the count) longer than
// kMaxLabelLength bytes is cut at a character boundary
// and ends with "…".
std::string valueLabel(const VARIANT& value);

inline constexpr size_t kShownElements = 6;
inline constexpr size_t kMaxLabelLength = 60;

}  // namespace OrvekHost
