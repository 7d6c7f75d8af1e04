/*
 * Checks the conversion of variants to text through tables of values and expected strings. The
 * make helpers build each variant, and expectTexts converts it and compares the result, with a
 * null expectation meaning that the conversion must fail. Strings are tested apart from the
 * tables, because they own memory and can hold text outside ASCII.
 */
#include "platform/variant_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// Sets only the type tag, which is enough for cases where the conversion is decided by the tag
// alone.
VARIANT make(VARTYPE type) {
  VARIANT value;
  VariantInit(&value);
  value.vt = type;
  return value;
}

// The member pointer selects the field to fill, and the cast brings a plain literal to that
// field's type. Nothing checks that the field belongs to the type tag, so each case must pair them
// correctly.
template <typename Field, typename Value>
VARIANT make(VARTYPE type, Field VARIANT::*field, Value content) {
  VARIANT value = make(type);
  value.*field = static_cast<Field>(content);
  return value;
}

// The first member of DECIMAL shares storage with vt, so assigning decVal also replaces VT_EMPTY
// with VT_DECIMAL. After the sign the record wants the high, low and middle words, an order
// different from the parameters.
VARIANT makeDecimal(uint8_t scale, uint8_t sign, uint32_t hi, uint32_t mid, uint32_t lo) {
  VARIANT value = make(VT_EMPTY);
  value.decVal = DECIMAL{VT_DECIMAL, scale, sign, hi, lo, mid};
  return value;
}

struct TextCase {
  VARIANT value;
  const char* expected;  // null when the conversion fails
};

std::string describe(const VARIANT& value) {
  return "vt " + std::to_string(value.vt);
}

void expectTexts(const std::vector<TextCase>& cases) {
  for (const TextCase& c : cases) {
    // The old content shows that success replaces the text and failure clears it.
    std::u16string text = u"stale";
    const bool converted = variantToText(c.value, text);
    if (c.expected == nullptr) {
      EXPECT_FALSE(converted) << describe(c.value);
      EXPECT_EQ(text, u"") << describe(c.value);
    } else {
      // A failure here leaves only this helper, so the remaining cases of the table go unchecked.
      ASSERT_TRUE(converted) << describe(c.value) << " expected " << c.expected;
      EXPECT_EQ(std::string(text.begin(), text.end()), c.expected) << describe(c.value);
    }
  }
}

// The extremes of the wide types prove that no value passes through a narrower or differently
// signed type: UINT64_MAX must not become -1.
TEST(VariantTextTest, Integers) {
  expectTexts({
      {make(VT_EMPTY), ""},
      {make(VT_I1, &VARIANT::cVal, -128), "-128"},
      {make(VT_UI1, &VARIANT::bVal, 255), "255"},
      {make(VT_I2, &VARIANT::iVal, -7), "-7"},
      {make(VT_UI2, &VARIANT::uiVal, 65535), "65535"},
      {make(VT_I4, &VARIANT::lVal, 42), "42"},
      {make(VT_I4, &VARIANT::lVal, INT32_MIN), "-2147483648"},
      {make(VT_UI4, &VARIANT::ulVal, UINT32_MAX), "4294967295"},
      {make(VT_INT, &VARIANT::intVal, -3), "-3"},
      {make(VT_UINT, &VARIANT::uintVal, 3), "3"},
      {make(VT_I8, &VARIANT::llVal, INT64_MIN), "-9223372036854775808"},
      {make(VT_UI8, &VARIANT::ullVal, UINT64_MAX), "18446744073709551615"},
      {make(VT_BOOL, &VARIANT::boolVal, VARIANT_TRUE), "-1"},
      {make(VT_BOOL, &VARIANT::boolVal, VARIANT_FALSE), "0"},
      {make(VT_BOOL, &VARIANT::boolVal, 1), "-1"},
  });
}

// One third needs 16 digits to read back unchanged, and 123456789012345678 is rounded to the 17
// digits that identify its double. Negative zero loses its sign. The last infinity is cast to
// float by make and stays infinite.
TEST(VariantTextTest, RealNumbers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  expectTexts({
      {make(VT_R8, &VARIANT::dblVal, 1.5), "1.5"},
      {make(VT_R8, &VARIANT::dblVal, 2.0), "2"},
      {make(VT_R8, &VARIANT::dblVal, 1e20), "1e+20"},
      {make(VT_R8, &VARIANT::dblVal, -2.5e-7), "-2.5e-07"},
      {make(VT_R8, &VARIANT::dblVal, 100000.0), "100000"},
      {make(VT_R8, &VARIANT::dblVal, 0.1), "0.1"},
      {make(VT_R8, &VARIANT::dblVal, 1.0 / 3), "0.3333333333333333"},
      {make(VT_R8, &VARIANT::dblVal, -0.0), "0"},
      {make(VT_R8, &VARIANT::dblVal, 123456789012345678.0), "1.2345678901234568e+17"},
      {make(VT_R4, &VARIANT::fltVal, 0.1f), "0.1"},
      {make(VT_R4, &VARIANT::fltVal, -3.25f), "-3.25"},
      {make(VT_R4, &VARIANT::fltVal, 1e10f), "1e+10"},
      {make(VT_R8, &VARIANT::dblVal, nan), nullptr},
      {make(VT_R8, &VARIANT::dblVal, infinity), nullptr},
      {make(VT_R4, &VARIANT::fltVal, -infinity), nullptr},
  });
}

// INT64_MIN has no positive counterpart in 64 signed bits, yet must print its full magnitude. For
// decimals, a middle word of 1 is 2^32 and three full words are 2^96 - 1. Scale 28 is the largest
// accepted, and a sign byte of 1 is refused because it is neither 0 nor DECIMAL_NEG.
TEST(VariantTextTest, CurrencyAndDecimal) {
  expectTexts({
      {make(VT_CY, &VARIANT::cyVal, CY{15000}), "1.5"},
      {make(VT_CY, &VARIANT::cyVal, CY{10000}), "1"},
      {make(VT_CY, &VARIANT::cyVal, CY{0}), "0"},
      {make(VT_CY, &VARIANT::cyVal, CY{-5}), "-0.0005"},
      {make(VT_CY, &VARIANT::cyVal, CY{123456789}), "12345.6789"},
      {make(VT_CY, &VARIANT::cyVal, CY{INT64_MIN}), "-922337203685477.5808"},
      {makeDecimal(2, 0, 0, 0, 12345), "123.45"},
      {makeDecimal(3, 0, 0, 0, 1500), "1.5"},
      {makeDecimal(0, DECIMAL_NEG, 0, 0, 7), "-7"},
      {makeDecimal(0, 0, 0, 1, 0), "4294967296"},
      {makeDecimal(0, 0, UINT32_MAX, UINT32_MAX, UINT32_MAX), "79228162514264337593543950335"},
      {makeDecimal(28, 0, 0, 0, 1), "0.0000000000000000000000000001"},
      {makeDecimal(4, DECIMAL_NEG, 0, 0, 0), "0"},
      {makeDecimal(29, 0, 0, 0, 1), nullptr},
      {makeDecimal(0, 1, 0, 0, 1), nullptr},
  });
}

// The day 42822 shows no time at midnight, while day 0 shows only its time. In -1.25 the quarter
// counts forward from the start of day -1, giving 6:00 in the morning.
TEST(VariantTextTest, Dates) {
  const double tenFiveNine = (10 * 3600 + 5 * 60 + 9) / 86400.0;
  expectTexts({
      {make(VT_DATE, &VARIANT::date, 42822 + tenFiveNine), "3/28/2017 10:05:09 AM"},
      {make(VT_DATE, &VARIANT::date, 42822.0), "3/28/2017"},
      {make(VT_DATE, &VARIANT::date, 42822.75), "3/28/2017 6:00:00 PM"},
      {make(VT_DATE, &VARIANT::date, 0.5), "12:00:00 PM"},
      {make(VT_DATE, &VARIANT::date, 0.0), "12:00:00 AM"},
      {make(VT_DATE, &VARIANT::date, tenFiveNine), "10:05:09 AM"},
      {make(VT_DATE, &VARIANT::date, -1.25), "12/29/1899 6:00:00 AM"},
      {make(VT_DATE, &VARIANT::date, -657434.0), "1/1/0100"},
      {make(VT_DATE, &VARIANT::date, 2958466.0), nullptr},
      {make(VT_DATE, &VARIANT::date, std::numeric_limits<double>::quiet_NaN()), nullptr},
  });
}

TEST(VariantTextTest, TypesWithoutText) {
  VARIANT reference = make(VT_I4 | VT_BYREF);
  int32_t target = 5;
  // The target is a valid integer, so the refusal shows that references are not followed.
  reference.byref = &target;
  // The array case has no array behind it; the tag alone must reject it before any pointer is
  // read.
  expectTexts({
      {make(VT_NULL), nullptr},
      {make(VT_ERROR, &VARIANT::scode, 0x80020004u), nullptr},
      {make(VT_VARIANT), nullptr},
      {make(VT_ARRAY | VT_I4), nullptr},
      {reference, nullptr},
      {make(99), nullptr},
  });
}

TEST(VariantTextTest, StringsPassThroughAsUtf16) {
  VARIANT value = make(VT_BSTR);
  // Seven UTF-16 units: the emoji takes two and the null inside counts as one. The length is
  // therefore given explicitly, as a search for the terminator would stop before the z.
  const char16_t text[] = u"a\"\u00e9\U0001F600\0z";
  value.bstrVal = SysAllocStringLen(text, 7);
  std::u16string converted;
  ASSERT_TRUE(variantToText(value, converted));
  EXPECT_EQ(converted, std::u16string(text, 7));
  // Releases the string before value is overwritten below, which would lose the only pointer to
  // it.
  VariantClear(&value);

  value = make(VT_BSTR);
  // A null string is valid and means empty text, so the conversion succeeds and still has to clear
  // the old content.
  value.bstrVal = nullptr;
  converted = u"stale";
  ASSERT_TRUE(variantToText(value, converted));
  EXPECT_EQ(converted, u"");
}

}  // namespace
