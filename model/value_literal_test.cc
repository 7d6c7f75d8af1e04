#include "model/value_literal.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "frontend/test_scanned_tokens.h"
#include "model/run_failure.h"

namespace CCodeGenerator {
namespace {

// A value that releases its string or array when the test is done with it.
struct OwnedVariant {
  OwnedVariant() {
    // Zeroes the whole union, so a value that is given only a type holds a null string or array
    // pointer, or the number 0.
    std::memset(&value, 0, sizeof value);
    VariantInit(&value);
  }
  ~OwnedVariant() { VariantClear(&value); }
  // Takes over the pointer and empties the source, so exactly one destructor releases the string
  // or array. Copying is deleted for the same reason: two owners would release it twice.
  OwnedVariant(OwnedVariant&& other) noexcept : value(other.value) { VariantInit(&other.value); }
  OwnedVariant(const OwnedVariant&) = delete;
  OwnedVariant& operator=(const OwnedVariant&) = delete;

  VARIANT value;
};

OwnedVariant i4(int32_t number) {
  OwnedVariant v;
  v.value.vt = VT_I4;
  v.value.lVal = number;
  return v;
}

OwnedVariant i2(int16_t number) {
  OwnedVariant v;
  v.value.vt = VT_I2;
  v.value.iVal = number;
  return v;
}

OwnedVariant ui1(uint8_t number) {
  OwnedVariant v;
  v.value.vt = VT_UI1;
  v.value.bVal = number;
  return v;
}

OwnedVariant i8(int64_t number) {
  OwnedVariant v;
  v.value.vt = VT_I8;
  v.value.llVal = number;
  return v;
}

OwnedVariant ui8(uint64_t number) {
  OwnedVariant v;
  v.value.vt = VT_UI8;
  v.value.ullVal = number;
  return v;
}

OwnedVariant r8(double number) {
  OwnedVariant v;
  v.value.vt = VT_R8;
  v.value.dblVal = number;
  return v;
}

OwnedVariant boolean(bool truth) {
  OwnedVariant v;
  v.value.vt = VT_BOOL;
  // The stored true value is -1, which the literal writer must turn into 1.
  v.value.boolVal = truth ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

// Currency is an integer count of ten-thousandths: -15000 stands for -1.5.
OwnedVariant currency(int64_t scaled) {
  OwnedVariant v;
  v.value.vt = VT_CY;
  v.value.cyVal.int64 = scaled;
  return v;
}

// Days since 30 December 1899, with the time of day as the fraction: 42822.5 is noon on 28 March
// 2017.
OwnedVariant date(DATE when) {
  OwnedVariant v;
  v.value.vt = VT_DATE;
  v.value.date = when;
  return v;
}

// Sets the type alone and leaves the content zero, for types without content, null strings and
// missing arrays.
OwnedVariant ofType(VARTYPE type) {
  OwnedVariant v;
  v.value.vt = type;
  return v;
}

OwnedVariant text(const std::u16string& content) {
  OwnedVariant v;
  v.value.vt = VT_BSTR;
  // Passing the length keeps zero characters inside the string, which a terminated copy would cut
  // off.
  v.value.bstrVal = SysAllocStringLen(content.data(), static_cast<uint32_t>(content.size()));
  return v;
}

// An array of `elementType` with the given bounds (first bound for
// dimension 1); element k in the order of `elements` goes to the k-th index
// vector with the LAST index varying fastest, so that a 2-D table is given
// row by row. `elementType` may differ from `declaredType` to label an array
// wrongly.
template <typename Element>
OwnedVariant array(VARTYPE elementType, const std::vector<SAFEARRAYBOUND>& bounds,
                   const std::vector<Element>& elements, VARTYPE declaredType = 0) {
  OwnedVariant v;
  // The label may differ from the type the array is created with; the array itself always gets
  // `elementType`.
  v.value.vt = VT_ARRAY | (declaredType != 0 ? declaredType : elementType);
  v.value.parray =
      SafeArrayCreate(elementType, static_cast<uint32_t>(bounds.size()), bounds.data());
  std::vector<int32_t> indices(bounds.size());
  for (size_t d = 0; d < bounds.size(); ++d) {
    indices[d] = bounds[d].lLbound;
  }
  for (const Element& element : elements) {
    // The elements are copied in as raw bytes, so `Element` must have the size of `elementType`.
    EXPECT_EQ(SafeArrayPutElement(v.value.parray, indices.data(), &element), S_OK);
    // Counts like an odometer, last index first. With bounds {2, 1} and {3, -1} the indices run
    // (1,-1), (1,0), (1,1), then the last wraps to -1 and the first moves on to (2,-1). After the
    // final element all wrap back to their lower bounds.
    for (size_t d = bounds.size(); d-- > 0;) {
      if (++indices[d] < bounds[d].lLbound + static_cast<int32_t>(bounds[d].cElements)) {
        break;
      }
      indices[d] = bounds[d].lLbound;
    }
  }
  return v;
}

// Puts no elements in, so the int32_t vector serves for any element type. The bounds need not be
// empty: the failure tests use this for shapes that do have room for elements.
OwnedVariant emptyArray(VARTYPE elementType, const std::vector<SAFEARRAYBOUND>& bounds) {
  return array(elementType, bounds, std::vector<int32_t>{});
}

// The status a call throws, S_OK when it returns.
HRESULT statusOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const RunFailure& failure) {
    return failure.status;
  }
  return S_OK;
}

std::string literalOf(const VARIANT& value) {
  // The writer has to replace this text. If it appended instead, each comparison would show
  // "stale" in front.
  std::string out = "stale";
  writeValueLiteral(value, out);
  return out;
}

std::string dimensionsOf(const VARIANT& value) {
  // Starts empty because this writer appends.
  std::string out;
  writeArrayDimensions(value, out);
  return out;
}

// A value with the one text expected for it, shared by the scalar, string and time stamp tests.
struct LiteralCase {
  OwnedVariant value;
  std::string literal;
};

TEST(ValueLiteralTest, Scalars) {
  const LiteralCase cases[] = {
      {i4(42), "42"},
      {i2(-7), "-7"},
      {ui1(200), "200"},
      {boolean(true), "1"},
      {boolean(false), "0"},
      {r8(1.5), "1.5"},
      {r8(1e20), "1e+20"},
      {currency(-15000), "-1.5"},
      {date(42822.5), "3/28/2017 12:00:00 PM"},
      {ofType(VT_EMPTY), ""},
      {text(u""), "\"\""},
      {ofType(VT_BSTR), "\"\""},  // a null string
      // 64-bit values are constants that a C99 compiler takes without a
      // warning: no decimal constant without a suffix holds 2^63 or more.
      {i8(std::numeric_limits<int64_t>::max()), "9223372036854775807"},
      {i8(std::numeric_limits<int64_t>::min() + 1), "-9223372036854775807"},
      {i8(std::numeric_limits<int64_t>::min()), "(-9223372036854775807 - 1)"},
      {ui8(9223372036854775807u), "9223372036854775807"},
      {ui8(9223372036854775808u), "9223372036854775808u"},
      {ui8(std::numeric_limits<uint64_t>::max()), "18446744073709551615u"},
  };
  // Taken by reference because the values cannot be copied.
  for (const LiteralCase& c : cases) {
    EXPECT_EQ(literalOf(c.value.value), c.literal);
  }
}

// A string literal denotes exactly the value's text: nothing in the value can
// end the literal early, change a byte or form a trigraph.
TEST(ValueLiteralTest, StringsAreEscapedIntoExactCLiterals) {
  // Built by count, since a string made from a literal pointer would end at its first zero
  // character.
  const std::u16string nul(1, u'\0');
  const LiteralCase cases[] = {
      {text(u"a\"b"), R"("a\"b")"},
      {text(u"x\"); system(\"id\"); (\""), R"("x\"); system(\"id\"); (\"")"},
      {text(u"C:\\new"), R"("C:\\new")"},
      {text(u"ends in \\"), R"("ends in \\")"},
      {text(u"a\nb"), R"("a\nb")"},
      {text(u"\r\t\\x"), R"("\r\t\\x")"},
      {text(u"a" + nul + u"b"), R"("a\000b")"},
      {text(u"\x01"
            u"7\x1f\x7f"),
       R"("\0017\037\177")"},
      {text(u"what?"
            u"?=no?"
            u"?"),
       R"("what?\?=no?\?")"},
      {text(u"???"), R"("?\?\?")"},
      {text(u"? ?"), R"("? ?")"},
  };
  for (const LiteralCase& c : cases) {
    EXPECT_EQ(literalOf(c.value.value), c.literal);
  }
}

TEST(ValueLiteralTest, StringsInTheLocaleCodeset) {
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  const OwnedVariant accented = text(u"caf\u00e9");
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  EXPECT_EQ(literalOf(accented.value), "\"caf\xC3\xA9\"");
  // A character the codeset lacks is not made '?': the value fails.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  try {
    literalOf(accented.value);
    ADD_FAILURE() << "no failure";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.cause,
              "the string \"caf\xC3\xA9\" holds characters that the locale's character set "
              "ANSI_X3.4-1968 cannot represent, which would become '?'; run under a UTF-8 "
              "locale, for example with LANG=C.UTF-8");
  }
  std::setlocale(LC_CTYPE, previous.c_str());
}

// A value without a C literal fails the run with a cause naming its type;
// nothing is printed.
TEST(ValueLiteralTest, ValuesWithoutACLiteralFailNamingTheirType) {
  struct FailureCase {
    OwnedVariant value;
    std::string cause;
  };
  const FailureCase cases[] = {
      {ofType(VT_NULL), "a value of type NULL has no C literal"},
      {ofType(VT_ERROR), "a value of type ERROR has no C literal"},
      {r8(std::numeric_limits<double>::quiet_NaN()), "the R8 value NaN has no C literal"},
      {array(VT_R8, {{2, 0}}, std::vector<double>{2, -std::numeric_limits<double>::infinity()}),
       "the R8 value -infinity has no C literal"},
      {array(VT_R4, {{1, 0}}, std::vector<float>{std::numeric_limits<float>::infinity()}),
       "the R4 value infinity has no C literal"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.cause);
    ::testing::internal::CaptureStdout();
    std::string out;
    try {
      writeValueLiteral(c.value.value, out);
      ADD_FAILURE() << "no failure; the literal is " << out;
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.status, E_FAIL);
      EXPECT_EQ(failure.cause, c.cause);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  }
}

struct ArrayCase {
  OwnedVariant value;
  std::string literal;
  std::string dimensions;
};

TEST(ValueLiteralTest, Arrays) {
  // Each value goes through both writers, so the literal and the bounds are checked against the
  // same shape. The lower bounds vary (-1, 0, 1 and 5) because neither text may depend on them;
  // {3, -1} covers indices -1 to 1 and still gives [3].
  const ArrayCase cases[] = {
      {array(VT_R8, {{2, 0}}, std::vector<double>{1.5, 2}), "{1.5,2}", "[2]"},
      {array(VT_I4, {{3, -1}}, std::vector<int32_t>{1, -2, 3}), "{1,-2,3}", "[3]"},
      {array(VT_I2, {{1, 5}}, std::vector<int16_t>{-7}), "{-7}", "[1]"},
      {array(VT_UI1, {{2, 0}}, std::vector<uint8_t>{0, 255}), "{0,255}", "[2]"},
      {array(VT_R4, {{2, 0}}, std::vector<float>{0.1f, -3.25f}), "{0.1,-3.25}", "[2]"},
      // Rows follow the first dimension, whatever the lower bounds.
      {array(VT_I4, {{2, 1}, {3, -1}}, std::vector<int32_t>{1, 2, 3, 4, 5, 6}), "{{1,2,3},{4,5,6}}",
       "[2][3]"},
      {array(VT_I4, {{3, 0}, {2, 0}}, std::vector<int32_t>{1, 2, 3, 4, 5, 6}),
       "{{1,2},{3,4},{5,6}}", "[3][2]"},
      {emptyArray(VT_I4, {{0, 0}}), "", ""},
      {emptyArray(VT_I4, {{0, 0}, {0, 4}}), "", ""},
      {emptyArray(VT_I4, {}), "", ""},
      {ofType(VT_ARRAY | VT_I4), "", ""},  // no array at all
      // An empty array writes no element, so its element type does not matter.
      {emptyArray(VT_BSTR, {{0, 0}}), "", ""},
  };
  for (const ArrayCase& c : cases) {
    EXPECT_EQ(literalOf(c.value.value), c.literal);
    EXPECT_EQ(dimensionsOf(c.value.value), c.dimensions) << c.literal;
  }
}

TEST(ValueLiteralTest, ArrayDimensionsAppend) {
  // A single column still gets its own bound, so the result is [2][1] and not [2].
  const OwnedVariant value = array(VT_I4, {{2, 0}, {1, 0}}, std::vector<int32_t>{1, 2});
  std::string out = "int x";
  writeArrayDimensions(value.value, out);
  EXPECT_EQ(out, "int x[2][1]");
}

TEST(ValueLiteralTest, UnsupportedShapesAndTypesFail) {
  // One element of room is needed here. With none, the writer would return before it looks at the
  // element type, and nothing would fail.
  const OwnedVariant variants = array(VT_VARIANT, {{1, 0}}, std::vector<VARIANT>{});
  const OwnedVariant strings = text(u"x");
  const OwnedVariant stringArray = array(VT_BSTR, {{1, 0}}, std::vector<int>{});
  const OwnedVariant cube = emptyArray(VT_I4, {{1, 0}, {1, 0}, {1, 0}});
  const OwnedVariant noRows = emptyArray(VT_I4, {{0, 0}, {3, 0}});
  const OwnedVariant noColumns = emptyArray(VT_I4, {{3, 0}, {0, 0}});
  const OwnedVariant wideIntegers = emptyArray(VT_I8, {{1, 0}});
  // The array holds 4-byte integers under a label that calls for 8-byte reals, so the size check
  // refuses it although both types can be written.
  const OwnedVariant mislabelled = array(VT_I4, {{2, 0}}, std::vector<int32_t>{1, 2}, VT_R8);

  // Both writers reject these shapes.
  for (const OwnedVariant* value : {&cube, &noRows, &noColumns}) {
    EXPECT_EQ(statusOf([&] { literalOf(value->value); }), E_FAIL);
    EXPECT_EQ(statusOf([&] { dimensionsOf(value->value); }), E_FAIL);
  }
  // Only the literal writer looks at the elements.
  for (const OwnedVariant* value : {&variants, &stringArray, &wideIntegers, &mislabelled}) {
    EXPECT_EQ(statusOf([&] { literalOf(value->value); }), E_FAIL);
    // The bounds writer never reads the element type, so these arrays get their bounds: two
    // elements for the mislabelled one, one for the others.
    EXPECT_EQ(dimensionsOf(value->value), value == &mislabelled ? "[2]" : "[1]");
  }
  // The status is the 32-bit E_FAIL code.
  EXPECT_EQ(statusOf([&] { dimensionsOf(strings.value); }), static_cast<HRESULT>(0x80004005u));
}

TEST(ValueLiteralTest, TimeStamps) {
  // 10:05:09 is 36309 seconds, divided by the 86400 seconds of a day.
  const double tenFiveNine = (10 * 3600 + 5 * 60 + 9) / 86400.0;
  const std::string march28 =
      "{ 9 /* second */, 5 /* minute */, 10 /* hour */, 28 /* day */, 3 /* month */, "
      "2017 /* year */, 3 /* day of week */, 87 /* day of year */, 0 /* is DST */}";
  // In a negative date the fraction still counts forward from the start of the day. For half past
  // twelve on day -45103, the half day and the 30 minutes are therefore subtracted from the whole
  // number. 4 July is day 186 because 1776 is a leap year.
  const std::string before1900 =
      "{ 0 /* second */, 30 /* minute */, 12 /* hour */, 4 /* day */, 7 /* month */, "
      "1776 /* year */, 5 /* day of week */, 186 /* day of year */, 0 /* is DST */}";
  // The day of the week is -1 like the rest, not 0, since a failed conversion skips the shift to
  // Sunday as 1. The inputs are a NaN and day 3000000, which lies beyond the year 9999.
  const std::string unconvertible =
      "{ -1 /* second */, -1 /* minute */, -1 /* hour */, -1 /* day */, -1 /* month */, "
      "-1 /* year */, -1 /* day of week */, -1 /* day of year */, 0 /* is DST */}";
  const LiteralCase cases[] = {
      {date(42822 + tenFiveNine), march28},
      {date(-45103 - 0.5 - 30 / 1440.0), before1900},
      {date(std::numeric_limits<double>::quiet_NaN()), unconvertible},
      {date(3e6), unconvertible},
  };
  for (const LiteralCase& c : cases) {
    std::string out = "stale";
    writeTimeStampLiteral(c.value.value, out);
    EXPECT_EQ(out, c.literal);
  }
  EXPECT_EQ(statusOf([] {
              std::string out;
              writeTimeStampLiteral(i4(42).value, out);
            }),
            E_FAIL);
}

std::unique_ptr<Parameter> parameterWithEnum(const std::string& enumName) {
  std::vector<Directive*> directives;
  if (!enumName.empty()) {
    directives.push_back(testing::newDirective("ENUM", enumName));
  }
  return std::make_unique<Parameter>("mode", "int", 0, false, directives);
}

TEST(ValueLiteralTest, EnumLookupUsesTheLiteralAsTag) {
  LookupTable table;
  // Items in the order the table keeps them: sorted ignoring case.
  table.sections = {{"Mode",
                     {{"-9223372036854775808", "MODE_NONE"},
                      {"0", "MODE_OFF"},
                      {"1", "MODE_ON"},
                      {"18446744073709551615", "MODE_ALL"}}},
                    {"Speed", {{"\"fast\"", "SPEED_FAST"}}}};
  const std::unique_ptr<Parameter> mode = parameterWithEnum("mode");
  const std::unique_ptr<Parameter> speed = parameterWithEnum("Speed");
  const std::unique_ptr<Parameter> plain = parameterWithEnum("");

  struct Case {
    const LookupTable* table;
    const Parameter* parameter;
    OwnedVariant value;
    std::string expected;  // empty when nothing is found
  };
  // A boolean true and the integer 1 have the same tag and so find the same item. The last two
  // rows cover a missing directive and a missing table.
  const Case cases[] = {
      {&table, mode.get(), i4(1), "MODE_ON"},
      {&table, mode.get(), i4(0), "MODE_OFF"},
      {&table, mode.get(), boolean(true), "MODE_ON"},
      {&table, mode.get(), i4(2), ""},
      // The tag is the value's digits, whatever its C constant needs.
      {&table, mode.get(), ui8(std::numeric_limits<uint64_t>::max()), "MODE_ALL"},
      {&table, mode.get(), i8(std::numeric_limits<int64_t>::min()), "MODE_NONE"},
      {&table, speed.get(), text(u"fast"), "SPEED_FAST"},
      {&table, speed.get(), text(u"slow"), ""},
      {&table, plain.get(), i4(1), ""},
      {nullptr, mode.get(), i4(1), ""},
  };
  for (const Case& c : cases) {
    // Still there after a failed lookup, which proves that a miss leaves the output alone.
    std::string out = "unchanged";
    const bool found = lookupEnumLiteral(c.table, *c.parameter, c.value.value, out);
    EXPECT_EQ(found, !c.expected.empty()) << c.expected;
    EXPECT_EQ(out, found ? c.expected : "unchanged");
  }
}

}  // namespace
}  // namespace CCodeGenerator
