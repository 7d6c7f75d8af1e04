#include "host/commands/value_label.h"

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/text/c_escape.h"
#include "platform/text/unicode.h"
#include "platform/variant_date.h"
#include "platform/variant_text.h"

namespace OrvekHost {

using CCodeGenerator::toUtf8;

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

void appendQuoted(const std::string& text, std::string& out) {
  out += '"';
  CCodeGenerator::appendCEscaped(text, CCodeGenerator::QuestionMarks::asTheyAre, out);
  out += '"';
}

void appendDate(DATE date, std::string& out) {
  BrokenDownDate fields;
  if (!breakDownDate(date, fields)) {
    out += "DATE out of range";
    return;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", fields.year, fields.month,
                fields.day, fields.hour, fields.minute, fields.second);
  out += text;
}

void appendScalar(const VARIANT& value, std::string& out) {
  switch (value.vt) {
    case VT_EMPTY:
      out += "empty";
      return;
    case VT_NULL:
      out += "null";
      return;
    case VT_BOOL:
      out += value.boolVal != VARIANT_FALSE ? "true" : "false";
      return;
    case VT_DATE:
      appendDate(value.date, out);
      return;
    case VT_ERROR: {
      char text[32];
      std::snprintf(text, sizeof text, "ERROR 0x%08X", static_cast<unsigned>(value.scode));
      out += text;
      return;
    }
    case VT_BSTR:
      appendQuoted(value.bstrVal == nullptr
                       ? std::string()
                       : toUtf8(std::u16string(value.bstrVal, SysStringLen(value.bstrVal))),
                   out);
      return;
    default:
      break;
  }
  std::u16string text;
  if (variantToText(value, text)) {
    out += toUtf8(text);
  } else {
    out += "?";  // NaN, an infinity, a value by reference
  }
}

void appendArrayLevel(const VARIANT& array, VARTYPE elementType, uint32_t dimensions,
                      uint32_t dimension, int32_t* indices, std::string& out) {
  int32_t lower = 0;
  int32_t upper = -1;
  SafeArrayGetLBound(array.parray, dimension, &lower);
  SafeArrayGetUBound(array.parray, dimension, &upper);
  out += '{';
  for (int64_t index = lower; index <= upper; ++index) {
    if (index > lower)
      out += ", ";
    if (static_cast<uint64_t>(index - lower) >= kShownElements) {
      out += kEllipsis;
      break;
    }
    indices[dimension - 1] = static_cast<int32_t>(index);
    if (dimension < dimensions) {
      appendArrayLevel(array, elementType, dimensions, dimension + 1, indices, out);
      continue;
    }
    VARIANT element;
    VariantInit(&element);
    if (elementType == VT_VARIANT) {
      SafeArrayGetElement(array.parray, indices, &element);
    } else if (FAILED(SafeArrayGetElement(array.parray, indices, &element.llVal))) {
      out += '?';
      continue;
    } else {
      element.vt = elementType;
    }
    if ((element.vt & VT_ARRAY) != 0) {
      out += '{';
      out += kEllipsis;
      out += '}';
    } else
      appendScalar(element, out);
    VariantClear(&element);
  }
  out += '}';
}

// Cuts `text` to at most kMaxLabelLength bytes, the ellipsis included,
// never inside a UTF-8 character.
void limitLength(std::string& text) {
  if (text.size() <= kMaxLabelLength)
    return;
  size_t end = kMaxLabelLength - kEllipsis.size();
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  text.resize(end);
  text += kEllipsis;
}

void appendArray(const VARIANT& value, std::string& out) {
  if ((value.vt & VT_BYREF) != 0 || value.parray == nullptr) {
    out += "{}";
    return;
  }
  const uint32_t dimensions = SafeArrayGetDim(value.parray);
  if (dimensions == 0) {
    out += "{}";
    return;
  }
  uint64_t elements = 1;
  bool cut = false;
  for (uint32_t dimension = 1; dimension <= dimensions; ++dimension) {
    int32_t lower = 0;
    int32_t upper = -1;
    SafeArrayGetLBound(value.parray, dimension, &lower);
    SafeArrayGetUBound(value.parray, dimension, &upper);
    const int64_t count = static_cast<int64_t>(upper) - lower + 1;
    elements *= static_cast<uint64_t>(count > 0 ? count : 0);
    cut = cut || count > static_cast<int64_t>(kShownElements);
  }
  std::vector<int32_t> indices(dimensions, 0);
  std::string elementsText;
  appendArrayLevel(value, value.vt & VT_TYPEMASK, dimensions, 1, indices.data(), elementsText);
  limitLength(elementsText);
  out += elementsText;
  if (cut)
    out += " (" + std::to_string(elements) + " values)";
}

}  // namespace

std::string valueLabel(const VARIANT& value) {
  std::string text;
  if ((value.vt & VT_ARRAY) != 0) {
    appendArray(value, text);
  } else {
    appendScalar(value, text);
    limitLength(text);
  }
  return text;
}

}  // namespace OrvekHost
