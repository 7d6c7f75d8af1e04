// Values shown as text, so that tests compare them as whole strings: UTF-16
// text as ASCII with \uXXXX escapes, and VARIANTs with their type and value,
// safe arrays with their bounds and every element.
#pragma once

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/bstr.h"
#include "platform/variant.h"

namespace orvek_testing {

// UTF-16 text shown as ASCII, other characters as \uXXXX.
inline std::string showText(const char16_t* text, size_t length) {
  std::string shown;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] >= 0x20 && text[i] < 0x7F) {
      shown += static_cast<char>(text[i]);
    } else {
      // Room for the backslash, the u, four hex digits and the closing null: a 16-bit unit never
      // needs more than four digits.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(text[i]));
      shown += escape;
    }
  }
  return shown;
}

// For null-terminated text: the length ends at the first null, so text that may hold nulls needs
// the overload with a length.
inline std::string showText(const char16_t* text) {
  return text == nullptr ? "(null)" : showText(text, std::char_traits<char16_t>::length(text));
}

// Without a format or precision, to_chars gives the fewest digits that read back as the same value
// of that type, so a float 0.1 shows as 0.1. It writes no closing null, hence the string built up
// to result.ptr.
template <typename Number>
std::string shortest(Number number) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, number);
  return std::string(text, result.ptr);
}

// Declared ahead because the calls form a circle: describe, describeArray, describeElement and
// describe again for each element.
inline std::string describe(const VARIANT& value);

inline std::string typeName(VARTYPE type) {
  switch (type) {
    case VT_EMPTY:
      return "EMPTY";
    case VT_NULL:
      return "NULL";
    case VT_I1:
      return "I1";
    case VT_I2:
      return "I2";
    case VT_I4:
      return "I4";
    case VT_I8:
      return "I8";
    case VT_UI1:
      return "UI1";
    case VT_UI2:
      return "UI2";
    case VT_UI4:
      return "UI4";
    case VT_UI8:
      return "UI8";
    case VT_INT:
      return "INT";
    case VT_UINT:
      return "UINT";
    case VT_R4:
      return "R4";
    case VT_R8:
      return "R8";
    case VT_CY:
      return "CY";
    case VT_DECIMAL:
      return "DECIMAL";
    case VT_DATE:
      return "DATE";
    case VT_BSTR:
      return "BSTR";
    case VT_BOOL:
      return "BOOL";
    case VT_ERROR:
      return "ERROR";
    case VT_VARIANT:
      return "VARIANT";
    default:
      // The number keeps unlisted types apart in a comparison; flags left in `type` count too, so
      // VT_BYREF | VT_I4 gives "type 16387".
      return "type " + std::to_string(type);
  }
}

inline std::string describeScalar(const VARIANT& value) {
  const std::string name = typeName(value.vt);
  switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
      return name;
    case VT_I1:
      return name + " " + std::to_string(value.cVal);
    case VT_I2:
      return name + " " + std::to_string(value.iVal);
    case VT_I4:
      return name + " " + std::to_string(value.lVal);
    case VT_INT:
      return name + " " + std::to_string(value.intVal);
    case VT_I8:
      return name + " " + std::to_string(value.llVal);
    case VT_UI1:
      return name + " " + std::to_string(value.bVal);
    case VT_UI2:
      return name + " " + std::to_string(value.uiVal);
    case VT_UI4:
      return name + " " + std::to_string(value.ulVal);
    case VT_UINT:
      return name + " " + std::to_string(value.uintVal);
    case VT_UI8:
      return name + " " + std::to_string(value.ullVal);
    case VT_ERROR:
      return name + " " + std::to_string(value.scode);
    case VT_BOOL:
      // The stored number, not true or false, so that VARIANT_TRUE (-1) differs from a stray 1.
      return name + " " + std::to_string(value.boolVal);
    case VT_R4:
      return name + " " + shortest(value.fltVal);
    case VT_R8:
      return name + " " + shortest(value.dblVal);
    case VT_DATE:
      return name + " " + shortest(value.date);
    case VT_CY:
      // The raw integer, which counts ten-thousandths: an amount of 1.5 shows as "CY 15000".
      return name + " " + std::to_string(value.cyVal.int64);
    case VT_BSTR:
      // The length comes from the BSTR itself, so text after an embedded null is shown as well.
      return name + " \"" + showText(value.bstrVal, SysStringLen(value.bstrVal)) + "\"";
    case VT_DECIMAL:
      // The three 32-bit parts of the 96-bit integer, highest first, then the scale: -1.5 held as
      // 15 with scale 1 gives "DECIMAL -0:0:15 scale 1". 1.5 and 1.50 therefore show differently.
      return name + " " + (value.decVal.sign == DECIMAL_NEG ? "-" : "") +
             std::to_string(value.decVal.Hi32) + ":" + std::to_string(value.decVal.Mid32) + ":" +
             std::to_string(value.decVal.Lo32) + " scale " + std::to_string(value.decVal.scale);
    default:
      return name;
  }
}

// One element read back through the array functions.
inline std::string describeElement(const SAFEARRAY* array, VARTYPE type,
                                   const std::vector<int32_t>& at) {
  VARIANT element;
  VariantInit(&element);
  // The read needs a target that fits the element: the value field for plain types, the whole
  // VARIANT or the DECIMAL for the two larger ones.
  void* into = &element.llVal;
  if (type == VT_VARIANT) {
    into = &element;
  } else if (type == VT_DECIMAL) {
    into = &element.decVal;
  }
  if (FAILED(SafeArrayGetElement(array, at.data(), into)))
    return "(unreadable)";
  // Set only after the read, because a DECIMAL overlays the type field in the usual VARIANT layout
  // and its copy would overwrite it. A VARIANT element brings its own type.
  if (type != VT_VARIANT)
    element.vt = type;
  std::string text = describe(element);
  if (type == VT_VARIANT)
    text = "(" + text + ")";
  else
    text = text.substr(typeName(type).size() + 1);  // the array names the type once
  // The read made a copy that belongs to `element`, such as a new BSTR, so it is released once its
  // text is taken.
  VariantClear(&element);
  return text;
}

// "I4 array [0..1][0..2]: 1, 2, 3, 4, 5, 6": the bounds of each dimension,
// then the elements with the first index varying slowest.
inline std::string describeArray(const VARIANT& value) {
  const SAFEARRAY* array = value.parray;
  VARTYPE stored = VT_EMPTY;
  SafeArrayGetVartype(array, &stored);
  const VARTYPE type = value.vt & VT_TYPEMASK;
  std::string text = typeName(type) + " array";
  // The type in the VARIANT and the one recorded in the array can differ; both are then named, as
  // in "I4 array holding INT".
  if (stored != type)
    text += " holding " + typeName(stored);
  text += " ";
  const uint32_t dimensions = SafeArrayGetDim(array);
  std::vector<int32_t> lower(dimensions);
  std::vector<int32_t> upper(dimensions);
  for (uint32_t d = 0; d < dimensions; ++d) {
    // The array functions number dimensions from 1, the vectors from 0.
    SafeArrayGetLBound(array, d + 1, &lower[d]);
    SafeArrayGetUBound(array, d + 1, &upper[d]);
    text += '[';
    text += std::to_string(lower[d]);
    text += "..";
    text += std::to_string(upper[d]);
    text += ']';
  }
  text += ":";
  // The loop below reads an element before it checks a bound, so an array with no dimensions or
  // with one like [0..-1] must return first, its text ending at the colon.
  bool empty = dimensions == 0;
  for (uint32_t d = 0; d < dimensions; ++d) {
    empty = empty || upper[d] < lower[d];
  }
  if (empty)
    return text;
  std::vector<int32_t> at = lower;
  std::string separator = " ";
  while (true) {
    text += separator + describeElement(array, type, at);
    separator = ", ";
    // Counts like an odometer: dimensions at their upper bound go back to the lower one, then the
    // next to the left steps. With [0..1][0..2], 0,2 is followed by 1,0; after 1,2 every index
    // wraps and `d` reaches -1, which ends the walk, so `d` must be signed.
    int d = static_cast<int>(dimensions) - 1;
    while (d >= 0 && at[d] == upper[d]) {
      at[d] = lower[d];
      --d;
    }
    if (d < 0)
      return text;
    ++at[d];
  }
}

inline std::string describe(const VARIANT& value) {
  if ((value.vt & VT_ARRAY) != 0)
    return describeArray(value);
  return describeScalar(value);
}

}  // namespace orvek_testing
