#include "model/value_literal.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "model/run_failure.h"
#include "platform/narrow_text.h"
#include "platform/text/c_escape.h"
#include "platform/text/shortened.h"
#include "platform/text/unicode.h"
#include "platform/variant_date.h"
#include "platform/variant_text.h"

namespace CCodeGenerator {

namespace {

struct ArrayShape {
  uint32_t dimensions = 0;
  // For the first two dimensions: lower bound and element count.
  int32_t lowerBound[2] = {0, 0};
  // 64 bits wide because the bounds are 32-bit: from INT32_MIN to INT32_MAX there are 4294967296
  // elements.
  int64_t count[2] = {0, 0};
};

[[noreturn]] void fail(const std::string& cause) {
  throw RunFailure(E_FAIL, cause);
}

// The dimensions and, for up to two of them, the bounds of an array value. A
// missing array has no dimensions.
ArrayShape arrayShapeOf(const VARIANT& value) {
  // A by-reference variant holds a pointer to the array pointer, so this test must come before
  // `parray` is read.
  if ((value.vt & VT_BYREF) != 0) {
    fail("array values by reference are not supported");
  }
  ArrayShape shape;
  shape.dimensions = SafeArrayGetDim(value.parray);
  // Must precede the loop, which stores into arrays of two entries.
  if (shape.dimensions > 2) {
    fail("arrays of three or more dimensions are not supported");
  }
  for (uint32_t dimension = 1; dimension <= shape.dimensions; ++dimension) {
    int32_t lower = 0;
    int32_t upper = 0;
    if (FAILED(SafeArrayGetLBound(value.parray, dimension, &lower)) ||
        FAILED(SafeArrayGetUBound(value.parray, dimension, &upper))) {
      fail("array bounds cannot be read");
    }
    shape.lowerBound[dimension - 1] = lower;
    // Widened before subtracting so that the difference cannot overflow. Bounds -1 to 1 give 3; an
    // empty dimension, whose upper bound is one below its lower, gives 0.
    shape.count[dimension - 1] = static_cast<int64_t>(upper) - lower + 1;
  }
  // After this check a two-dimensional shape is either empty in both directions or in neither, so
  // callers need to test only `count[0]` for emptiness.
  if (shape.dimensions == 2 && (shape.count[0] < 1) != (shape.count[1] < 1)) {
    fail("two-dimensional array with exactly one empty dimension");
  }
  return shape;
}

// The element size that an array of `elementType` must have, 0 when such
// elements cannot be written.
uint32_t writableElementSize(VARTYPE elementType) {
  switch (elementType) {
    case VT_UI1:
      return 1;
    case VT_I2:
      return 2;
    case VT_I4:
    case VT_R4:
      return 4;
    case VT_R8:
      return 8;
    default:
      return 0;
  }
}

// The name of a value's type as task files and messages write it.
std::string typeName(VARTYPE type) {
  static const struct {
    VARTYPE type;
    const char* name;
  } kNames[] = {
      {VT_EMPTY, "EMPTY"},     {VT_NULL, "NULL"},   {VT_I2, "I2"},     {VT_I4, "I4"},
      {VT_R4, "R4"},           {VT_R8, "R8"},       {VT_CY, "CY"},     {VT_DATE, "DATE"},
      {VT_BSTR, "BSTR"},       {VT_ERROR, "ERROR"}, {VT_BOOL, "BOOL"}, {VT_VARIANT, "VARIANT"},
      {VT_DECIMAL, "DECIMAL"}, {VT_I1, "I1"},       {VT_UI1, "UI1"},   {VT_UI2, "UI2"},
      {VT_UI4, "UI4"},         {VT_I8, "I8"},       {VT_UI8, "UI8"},   {VT_INT, "INT"},
      {VT_UINT, "UINT"},
  };
  for (const auto& known : kNames) {
    if (known.type == type)
      return known.name;
  }
  // A type outside the table is still identified by its number, for example "type 9".
  return "type " + std::to_string(type);
}

// Why a scalar has no C literal: the platform's conversion refused it.
[[noreturn]] void failUnwritable(const VARIANT& value) {
  const VARTYPE type = value.vt & VT_TYPEMASK;
  // Stays 0 for other types and for by-reference values, whose union member is a pointer. Neither
  // the NaN nor the infinity test then applies, and the general message is used.
  double real = 0;
  if (type == VT_R8 && (value.vt & VT_BYREF) == 0) {
    real = value.dblVal;
  } else if (type == VT_R4 && (value.vt & VT_BYREF) == 0) {
    real = value.fltVal;
  }
  if (std::isnan(real)) {
    fail("the " + typeName(type) + " value NaN has no C literal");
  }
  if (std::isinf(real)) {
    fail("the " + typeName(type) + " value " + (real < 0 ? "-infinity" : "infinity") +
         " has no C literal");
  }
  fail("a value of type " + typeName(type) + ((value.vt & VT_BYREF) != 0 ? " by reference" : "") +
       " has no C literal");
}

void appendScalarLiteral(const VARIANT& value, std::string& out) {
  if (value.vt == VT_BSTR) {
    std::string text;
    const std::u16string_view wide =
        value.bstrVal != nullptr ? std::u16string_view(value.bstrVal, SysStringLen(value.bstrVal))
                                 : std::u16string_view();
    if (!utf16ToNarrow(wide, text))
      fail("the string \"" + shortenedForMessage(toUtf8(wide)) + "\" " +
           unrepresentableTextReason());
    out += '"';
    // Exactly the text's bytes, with no trigraph for the compiler to read.
    appendCEscaped(text, QuestionMarks::noTrigraphs, out);
    out += '"';
  } else if (value.vt == VT_BOOL) {
    // C's true is 1, where the text of a true value is -1.
    out += value.boolVal != VARIANT_FALSE ? '1' : '0';
  } else if (!appendVariantAsciiText(value, out)) {
    failUnwritable(value);
  }
}

void appendElement(const VARIANT& array, VARTYPE elementType, const int32_t* indices,
                   std::string& out) {
  VARIANT element;
  VariantInit(&element);
  // The union's members share one address, and the 8 bytes of `llVal` hold any element size that
  // writableElementSize allows. The type is set only after the read, and nothing needs releasing
  // because the allowed element types are plain numbers.
  if (FAILED(SafeArrayGetElement(array.parray, indices, &element.llVal))) {
    fail("array element cannot be read");
  }
  element.vt = elementType;
  appendScalarLiteral(element, out);
}

void appendArrayLiteral(const VARIANT& value, std::string& out) {
  const ArrayShape shape = arrayShapeOf(value);
  // Comes before the element type check, so an empty array writes nothing whatever its element
  // type.
  if (shape.dimensions == 0 || shape.count[0] < 1) {
    return;
  }
  const VARTYPE elementType = value.vt & VT_TYPEMASK;
  const uint32_t elementSize = writableElementSize(elementType);
  if (elementSize == 0) {
    fail("unsupported array element type");
  }
  // The variant's type is only a label on the array. A label of VT_R8 on 4-byte elements would
  // make the scalar writer read 8 bytes where 4 were stored.
  if (value.parray->cbElements != elementSize) {
    fail("array element size does not match its type");
  }
  out += '{';
  if (shape.dimensions == 1) {
    for (int64_t i = 0; i < shape.count[0]; ++i) {
      // Added in 64 bits; the result lies between the array's own bounds, so it fits the 32-bit
      // index again.
      const int32_t index = static_cast<int32_t>(shape.lowerBound[0] + i);
      if (i > 0) {
        out += ',';
      }
      appendElement(value, elementType, &index, out);
    }
  } else {
    // The first dimension is the outer loop, so each inner brace pair is one row: 2 by 3 elements
    // give {{1,2,3},{4,5,6}}.
    for (int64_t i = 0; i < shape.count[0]; ++i) {
      if (i > 0) {
        out += ',';
      }
      out += '{';
      for (int64_t j = 0; j < shape.count[1]; ++j) {
        const int32_t indices[2] = {static_cast<int32_t>(shape.lowerBound[0] + i),
                                    static_cast<int32_t>(shape.lowerBound[1] + j)};
        if (j > 0) {
          out += ',';
        }
        appendElement(value, elementType, indices, out);
      }
      out += '}';
    }
  }
  out += '}';
}

}  // namespace

void writeEnumTag(const VARIANT& value, std::string& out) {
  out.clear();
  if ((value.vt & VT_ARRAY) != 0) {
    appendArrayLiteral(value, out);
  } else {
    appendScalarLiteral(value, out);
  }
}

void writeValueLiteral(const VARIANT& value, std::string& out) {
  // Arrays need neither correction below: their type carries the VT_ARRAY flag, so it equals
  // neither VT_UI8 nor VT_I8.
  writeEnumTag(value, out);
  // Two 64-bit values whose digits no signed C constant holds: above the
  // largest long long the constant needs its unsigned suffix, and the
  // smallest long long is the negation of a constant one too large.
  if (value.vt == VT_UI8 && value.ullVal > static_cast<uint64_t>(INT64_MAX)) {
    out += 'u';
  } else if (value.vt == VT_I8 && value.llVal == INT64_MIN) {
    out = "(-9223372036854775807 - 1)";
  }
}

void writeArrayDimensions(const VARIANT& value, std::string& out) {
  // Without the array flag `parray` is not the active union member, so the shape must not be read.
  if ((value.vt & VT_ARRAY) == 0) {
    fail("array bounds of a value that is not an array");
  }
  const ArrayShape shape = arrayShapeOf(value);
  if (shape.dimensions == 0 || shape.count[0] < 1) {
    return;
  }
  // Two ints of up to 11 characters, four brackets and the terminator take 27 bytes.
  char buffer[48];
  if (shape.dimensions == 1) {
    std::snprintf(buffer, sizeof buffer, "[%d]", static_cast<int>(shape.count[0]));
  } else {
    std::snprintf(buffer, sizeof buffer, "[%d][%d]", static_cast<int>(shape.count[0]),
                  static_cast<int>(shape.count[1]));
  }
  out += buffer;
}

void writeTimeStampLiteral(const VARIANT& value, std::string& out) {
  if (value.vt != VT_DATE) {
    fail("time stamp of a value that is not a date");
  }
  BrokenDownDate fields;
  if (!breakDownDate(value.date, fields)) {
    // The weekday increment is in the other branch only, so a date that cannot be broken down
    // shows -1 in the weekday too, not 0.
    fields = {-1, -1, -1, -1, -1, -1, -1, -1};
  } else {
    ++fields.dayOfWeek;  // the initialiser counts Sunday as 1
  }
  char buffer[256];
  // The fixed text is 138 characters and nine ints add at most 99, so the result fits. The
  // daylight saving field is written as 0 for every date.
  std::snprintf(buffer, sizeof buffer,
                "{ %d /* second */, %d /* minute */, %d /* hour */, %d /* day */, %d /* month */, "
                "%d /* year */, %d /* day of week */, %d /* day of year */, %d /* is DST */}",
                fields.second, fields.minute, fields.hour, fields.day, fields.month, fields.year,
                fields.dayOfWeek, fields.dayOfYear, 0);
  out = buffer;
}

bool lookupEnumLiteral(const LookupTable* table, const Parameter& parameter, const VARIANT& value,
                       std::string& out) {
  if (table == nullptr) {
    return false;
  }
  std::string section;
  if (!parameter.getEnumName(section)) {
    return false;
  }
  std::string tag;
  // Reached only with a table and an ENUM directive. From here a value without a text form throws
  // instead of returning false.
  writeEnumTag(value, tag);
  // A separate string keeps `out` untouched when the lookup fails.
  std::string found;
  if (!table->findValue(section, tag, found)) {
    return false;
  }
  out = found;
  return true;
}

}  // namespace CCodeGenerator
