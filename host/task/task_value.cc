#include "host/task/task_value.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <utility>
#include <vector>

#include "platform/bstr.h"
#include "platform/text/shortened.h"
#include "platform/text/unicode.h"
#include "platform/variant_date.h"

namespace OrvekHost {

using CCodeGenerator::fromUtf8;

namespace {

// True for a JSON integer from `low` to `high`.
bool integerWithin(const JsonValue& value, int64_t low, uint64_t high) {
  if (value.kind == JsonValue::Kind::unsignedInteger)
    return value.unsignedValue <= high;
  if (value.kind != JsonValue::Kind::signedInteger)
    return false;
  const int64_t number = value.signedValue;
  return number >= low && (number < 0 || static_cast<uint64_t>(number) <= high);
}

// A place inside the value being read: a JsonPath, written out only for a
// message, so that reading a valid value builds no text.
using Place = JsonPath;

std::string elementCount(size_t count) {
  return std::to_string(count) + (count == 1 ? " element" : " elements");
}

// ---------------------------------------------------------------------------
// Owners of what a value is built from, until the value takes it.

class VariantHolder {
 public:
  VariantHolder() { VariantInit(&value_); }
  ~VariantHolder() { VariantClear(&value_); }
  VariantHolder(const VariantHolder&) = delete;
  VariantHolder& operator=(const VariantHolder&) = delete;

  VARIANT& get() { return value_; }

 private:
  VARIANT value_;
};

class SafeArrayHolder {
 public:
  explicit SafeArrayHolder(SAFEARRAY* array) : array_(array) {
    if (array_ == nullptr)
      throw std::bad_alloc();
  }
  ~SafeArrayHolder() { SafeArrayDestroy(array_); }
  SafeArrayHolder(const SafeArrayHolder&) = delete;
  SafeArrayHolder& operator=(const SafeArrayHolder&) = delete;

  SAFEARRAY* get() const { return array_; }
  SAFEARRAY* release() { return std::exchange(array_, nullptr); }

 private:
  SAFEARRAY* array_;
};

// Text with a NUL character would be cut short where the generator and the
// generated code take it as a C string.
constexpr const char* kNulInText =
    "the text holds a NUL character (\\u0000), which would cut it short";

BSTR newBstr(std::string_view utf8) {
  const std::u16string text = fromUtf8(utf8);
  const BSTR copy = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
  if (copy == nullptr)
    throw std::bad_alloc();
  return copy;
}

// ---------------------------------------------------------------------------
// Value types.

struct TypeName {
  const char* name;
  VARTYPE type;
};

constexpr TypeName kTypeNames[] = {
    {"EMPTY", VT_EMPTY},     {"NULL", VT_NULL}, {"I1", VT_I1},     {"I2", VT_I2},
    {"I4", VT_I4},           {"I8", VT_I8},     {"UI1", VT_UI1},   {"UI2", VT_UI2},
    {"UI4", VT_UI4},         {"UI8", VT_UI8},   {"INT", VT_INT},   {"UINT", VT_UINT},
    {"R4", VT_R4},           {"R8", VT_R8},     {"CY", VT_CY},     {"DECIMAL", VT_DECIMAL},
    {"DATE", VT_DATE},       {"BSTR", VT_BSTR}, {"BOOL", VT_BOOL}, {"ERROR", VT_ERROR},
    {"VARIANT", VT_VARIANT},
};

bool findType(const std::string& name, VARTYPE& type) {
  for (const TypeName& entry : kTypeNames) {
    if (name == entry.name) {
      type = entry.type;
      return true;
    }
  }
  return false;
}

std::string typeName(VARTYPE type) {
  for (const TypeName& entry : kTypeNames) {
    if (type == entry.type)
      return entry.name;
  }
  return std::to_string(type);
}

std::string typeNameList() {
  std::string list;
  for (const TypeName& entry : kTypeNames) {
    list += list.empty() ? "" : ", ";
    list += entry.name;
  }
  return list;
}

// ---------------------------------------------------------------------------
// Exact decimal numbers: `digits` times ten to the power -`scale`.

struct DecimalDigits {
  bool negative = false;
  std::string digits;  // no leading zeros; empty for zero
  long scale = 0;
};

// Splits the text of a JSON number.
DecimalDigits splitNumberText(const std::string& text) {
  DecimalDigits number;
  size_t i = 0;
  if (i < text.size() && text[i] == '-') {
    number.negative = true;
    ++i;
  }
  long fractionDigits = 0;
  bool inFraction = false;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      inFraction = true;
      continue;
    }
    if (number.digits.empty() && text[i] == '0') {
      // A leading zero adds nothing, but a fraction digit still scales.
    } else {
      number.digits += text[i];
    }
    if (inFraction)
      ++fractionDigits;
  }
  long exponent = 0;
  if (i < text.size()) {
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      negativeExponent = text[i] == '-';
      ++i;
    }
    for (; i < text.size(); ++i) {
      exponent = std::min(exponent * 10 + (text[i] - '0'), 1000000L);  // far past any range
    }
    if (negativeExponent)
      exponent = -exponent;
  }
  number.scale = fractionDigits - exponent;
  return number;
}

// Brings the number to at most `maxScale` digits after the point and no
// negative scale; false when that would lose digits.
bool normalizeScale(DecimalDigits& number, long maxScale, size_t maxDigits) {
  if (number.digits.empty()) {
    number.scale = 0;
    return true;
  }
  while (number.scale > maxScale && number.digits.back() == '0') {
    number.digits.pop_back();
    --number.scale;
  }
  if (number.scale > maxScale)
    return false;
  if (number.scale < 0) {
    if (number.digits.size() + static_cast<size_t>(-number.scale) > maxDigits)
      return true;  // too large; the caller's range check says so
    number.digits.append(static_cast<size_t>(-number.scale), '0');
    number.scale = 0;
  }
  return true;
}

// The digits as a 96-bit integer; false when they do not fit.
bool digitsTo96Bits(const std::string& digits, uint32_t words[3]) {
  words[0] = words[1] = words[2] = 0;
  for (const char digit : digits) {
    uint64_t carry = static_cast<uint64_t>(digit - '0');
    for (int k = 0; k < 3; ++k) {
      const uint64_t product = static_cast<uint64_t>(words[k]) * 10 + carry;
      words[k] = static_cast<uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0)
      return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Dates.

// Days from 1 January 1970 to the given day of the Gregorian calendar.
long daysFromCivil(long year, long month, long day) {
  year -= month <= 2 ? 1 : 0;
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long yearOfEra = year - era * 400;
  const long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

bool isLeapYear(long year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// "YYYY-MM-DDThh:mm:ss" as days since 30 December 1899, the time of day as
// the fraction.  Before that day the fraction counts away from zero, so
// 29 December 1899, 06:00 is -1.25.  An empty result means the text is a
// date; otherwise it says what is wrong.
std::string parseDate(const std::string& text, DATE& date) {
  const char* const pattern = "dddd-dd-ddTdd:dd:dd";
  const char* const form = "expected a date written YYYY-MM-DDThh:mm:ss";
  if (text.size() != std::strlen(pattern))
    return form;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool ok = pattern[i] == 'd' ? (text[i] >= '0' && text[i] <= '9') : text[i] == pattern[i];
    if (!ok)
      return form;
  }
  const auto field = [&text](size_t from, size_t length) {
    return std::stol(text.substr(from, length));
  };
  const long year = field(0, 4);
  const long month = field(5, 2);
  const long day = field(8, 2);
  const long hour = field(11, 2);
  const long minute = field(14, 2);
  const long second = field(17, 2);
  static const int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 100)
    return "the year must be 100 or later";
  if (month < 1 || month > 12)
    return "the month must be 01 to 12";
  const long monthDays = kDaysInMonth[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
  if (day < 1 || day > monthDays)
    return "the day does not exist in that month";
  if (hour > 23 || minute > 59 || second > 59)
    return "the time must be 00:00:00 to 23:59:59";
  const long days = daysFromCivil(year, month, day) - daysFromCivil(1899, 12, 30);
  const double fraction = static_cast<double>(hour * 3600 + minute * 60 + second) / 86400.0;
  date = days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
  return "";
}

// ---------------------------------------------------------------------------
// The reader: a value's type from the JSON or from its "type", checked
// against the ranges and forms of that type.

class ValueReader : private JsonPlaceChecks {
 public:
  explicit ValueReader(const std::string& fileName) : JsonPlaceChecks(fileName) {}

  // A value without a type: the type follows from the JSON.
  void readValue(const JsonValue& value, const Place& place, VARIANT& out) const {
    switch (value.kind) {
      case JsonValue::Kind::null:
        out.vt = VT_EMPTY;
        break;
      case JsonValue::Kind::boolean:
        out.vt = VT_BOOL;
        out.boolVal = value.boolean ? VARIANT_TRUE : VARIANT_FALSE;
        break;
      case JsonValue::Kind::string:
        out.bstrVal = stringValue(value, place);
        out.vt = VT_BSTR;
        break;
      case JsonValue::Kind::array:
        readArray(value, place, untypedElementType(value), false, nullptr, place, out);
        break;
      case JsonValue::Kind::object:
        readTypedValue(value, place, out);
        break;
      default:
        if (isInteger(value)) {
          const bool fits = !isHugeInteger(value) && integerWithin(value, INT32_MIN, INT32_MAX);
          if (!fits)
            failUntypedInteger(value, place);
          out.vt = VT_I4;
          out.lVal = static_cast<int32_t>(value.asSigned());
        } else {
          out.vt = VT_R8;
          out.dblVal = value.realValue;
        }
    }
  }

 private:
  [[noreturn]] void fail(const Place& place, const std::string& message) const {
    JsonPlaceChecks::fail(place.text(), message);
  }

  // A string value as the host hands it over.  Its literal could denote a
  // NUL, but the C code that receives it would end the text there.
  BSTR stringValue(const JsonValue& value, const Place& place) const {
    if (value.text.find('\0') != std::string::npos)
      fail(place, kNulInText);
    return newBstr(value.text);
  }

  // ----- Numbers.

  // The number as the file writes it; integers in plain decimal.
  static std::string numberText(const JsonValue& value) {
    return value.kind == JsonValue::Kind::real ? CCodeGenerator::shortenedForMessage(value.text)
                                               : describeNumber(value);
  }

  // An integer too large for 64 bits is a real number; its text shows that
  // it was written as an integer.
  static bool isHugeInteger(const JsonValue& value) {
    return value.kind == JsonValue::Kind::real &&
           value.text.find_first_of(".eE") == std::string::npos;
  }

  static bool isInteger(const JsonValue& value) {
    return value.isInteger() || isHugeInteger(value);
  }

  [[noreturn]] void failRange(const JsonValue& value, const Place& place, VARTYPE type,
                              const std::string& range) const {
    fail(place,
         numberText(value) + " is outside the range of " + typeName(type) + " (" + range + ")");
  }

  void expectInteger(const JsonValue& value, const Place& place, VARTYPE type) const {
    if (!isInteger(value))
      fail(place, "expected an integer for " + typeName(type) + ", found " + describe(value));
  }

  int64_t signedInteger(const JsonValue& value, const Place& place, VARTYPE type, int64_t low,
                        int64_t high) const {
    expectInteger(value, place, type);
    if (isHugeInteger(value) || (value.kind == JsonValue::Kind::unsignedInteger &&
                                 value.unsignedValue > static_cast<uint64_t>(high))) {
      failRange(value, place, type, std::to_string(low) + " to " + std::to_string(high));
    }
    const int64_t number = value.asSigned();
    if (number < low || number > high)
      failRange(value, place, type, std::to_string(low) + " to " + std::to_string(high));
    return number;
  }

  uint64_t unsignedInteger(const JsonValue& value, const Place& place, VARTYPE type,
                           uint64_t high) const {
    expectInteger(value, place, type);
    if (value.kind != JsonValue::Kind::unsignedInteger || value.unsignedValue > high)
      failRange(value, place, type, "0 to " + std::to_string(high));
    return value.unsignedValue;
  }

  double realNumber(const JsonValue& value, const Place& place, VARTYPE type) const {
    if (!value.isNumber())
      fail(place, "expected a number for " + typeName(type) + ", found " + describe(value));
    return value.asReal();
  }

  DecimalDigits exactNumber(const JsonValue& value, const Place& place, VARTYPE type) const {
    if (!value.isNumber())
      fail(place, "expected a number for " + typeName(type) + ", found " + describe(value));
    return splitNumberText(numberText(value));
  }

  // ----- Values.

  [[noreturn]] void failUntypedInteger(const JsonValue& value, const Place& place) const {
    const std::string text = numberText(value);
    const char* type = "DECIMAL";
    if (value.kind == JsonValue::Kind::unsignedInteger && value.unsignedValue > INT64_MAX) {
      type = "UI8";
    } else if (value.isInteger()) {
      type = "I8";
    }
    fail(place, text +
                    " does not fit in a 32-bit integer; give a typed value such as {\"type\": \"" +
                    type + "\", \"value\": " + text + "}");
  }

  // {"type": T, "value": V, "lowerBounds": [...]}
  void readTypedValue(const JsonValue& object, const Place& place, VARIANT& out) const {
    const std::string path = place.text();  // objects are rare; their members need it
    checkMembers(object, path, {"type", "value", "lowerBounds"});
    const Place typePlace = place.member("type");
    const JsonValue& typeValue = requiredMember(object, path, "type");
    if (typeValue.kind != JsonValue::Kind::string)
      fail(typePlace, "expected a string, found " + describe(typeValue));
    const std::string& name = typeValue.text;
    VARTYPE type = VT_EMPTY;
    if (!findType(name, type))
      fail(typePlace, "unknown type \"" + CCodeGenerator::shortenedForMessage(name) +
                          "\"; expected one of " + typeNameList());

    const Place valuePlace = place.member("value");
    const Place boundsPlace = place.member("lowerBounds");
    const JsonValue* value = object.find("value");
    const JsonValue* lowerBounds = object.find("lowerBounds");

    if (type == VT_EMPTY || type == VT_NULL) {
      if (value != nullptr && value->kind != JsonValue::Kind::null)
        fail(valuePlace, "a value of type " + name + " holds nothing; leave \"value\" out");
      if (lowerBounds != nullptr)
        fail(boundsPlace, "only an array value has lower bounds");
      out.vt = type;
      return;
    }
    if (value == nullptr)
      fail(place, "missing \"value\"");
    if (value->kind == JsonValue::Kind::array) {
      readArray(*value, valuePlace, type, true, lowerBounds, boundsPlace, out);
      return;
    }
    if (lowerBounds != nullptr)
      fail(boundsPlace, "only an array value has lower bounds");
    if (type == VT_VARIANT)
      fail(valuePlace, "a value of type VARIANT must be an array, found " + describe(*value));
    readTypedScalar(type, *value, valuePlace, out);
  }

  void readTypedScalar(VARTYPE type, const JsonValue& value, const Place& place,
                       VARIANT& out) const {
    switch (type) {
      case VT_I1:
        out.cVal = static_cast<int8_t>(signedInteger(value, place, type, INT8_MIN, INT8_MAX));
        break;
      case VT_I2:
        out.iVal = static_cast<int16_t>(signedInteger(value, place, type, INT16_MIN, INT16_MAX));
        break;
      case VT_I4:
        out.lVal = static_cast<int32_t>(signedInteger(value, place, type, INT32_MIN, INT32_MAX));
        break;
      case VT_INT:
        out.intVal = static_cast<int32_t>(signedInteger(value, place, type, INT32_MIN, INT32_MAX));
        break;
      case VT_I8:
        out.llVal = signedInteger(value, place, type, INT64_MIN, INT64_MAX);
        break;
      case VT_UI1:
        out.bVal = static_cast<uint8_t>(unsignedInteger(value, place, type, UINT8_MAX));
        break;
      case VT_UI2:
        out.uiVal = static_cast<uint16_t>(unsignedInteger(value, place, type, UINT16_MAX));
        break;
      case VT_UI4:
        out.ulVal = static_cast<uint32_t>(unsignedInteger(value, place, type, UINT32_MAX));
        break;
      case VT_UINT:
        out.uintVal = static_cast<uint32_t>(unsignedInteger(value, place, type, UINT32_MAX));
        break;
      case VT_UI8:
        out.ullVal = unsignedInteger(value, place, type, UINT64_MAX);
        break;
      case VT_ERROR:
        readErrorCode(value, place, out);
        break;
      case VT_R4: {
        const double number = realNumber(value, place, type);
        if (std::fabs(number) > FLT_MAX)
          failRange(value, place, type, "about 3.4e38 either side of zero");
        out.fltVal = static_cast<float>(number);
        break;
      }
      case VT_R8:
        out.dblVal = realNumber(value, place, type);
        break;
      case VT_CY:
        readCurrency(value, place, out);
        break;
      case VT_DECIMAL:
        readDecimal(value, place, out);
        break;
      case VT_DATE:
        readDate(value, place, out);
        break;
      case VT_BSTR:
        if (value.kind != JsonValue::Kind::string)
          fail(place, "expected a string, found " + describe(value));
        out.bstrVal = stringValue(value, place);
        break;
      case VT_BOOL:
        if (value.kind != JsonValue::Kind::boolean)
          fail(place, "expected true or false for BOOL, found " + describe(value));
        out.boolVal = value.boolean ? VARIANT_TRUE : VARIANT_FALSE;
        break;
      default:
        fail(place, "a value of type " + typeName(type) + " cannot be given here");
    }
    // A DECIMAL fills the whole record, so the tag goes on last.
    out.vt = type;
  }

  // A status code, written signed or as its unsigned 32-bit pattern.
  void readErrorCode(const JsonValue& value, const Place& place, VARIANT& out) const {
    expectInteger(value, place, VT_ERROR);
    const bool fits = !isHugeInteger(value) && integerWithin(value, INT32_MIN, UINT32_MAX);
    if (!fits)
      failRange(value, place, VT_ERROR, "-2147483648 to 4294967295");
    out.scode = value.kind == JsonValue::Kind::unsignedInteger
                    ? static_cast<HRESULT>(static_cast<uint32_t>(value.unsignedValue))
                    : static_cast<HRESULT>(value.signedValue);
  }

  void readCurrency(const JsonValue& value, const Place& place, VARIANT& out) const {
    DecimalDigits number = exactNumber(value, place, VT_CY);
    if (!normalizeScale(number, 4, 40))
      fail(place, numberText(value) + " has more than 4 digits after the point, as CY keeps");
    number.digits.append(static_cast<size_t>(4 - number.scale), '0');
    const uint64_t limit = number.negative ? uint64_t{1} << 63 : uint64_t{INT64_MAX};
    uint64_t magnitude = 0;
    for (const char digit : number.digits) {
      const uint64_t next = static_cast<uint64_t>(digit - '0');
      if (magnitude > (limit - next) / 10)
        failRange(value, place, VT_CY, "-922337203685477.5808 to 922337203685477.5807");
      magnitude = magnitude * 10 + next;
    }
    out.cyVal.int64 =
        number.negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  }

  void readDecimal(const JsonValue& value, const Place& place, VARIANT& out) const {
    DecimalDigits number = exactNumber(value, place, VT_DECIMAL);
    if (!normalizeScale(number, 28, 40)) {
      fail(place, numberText(value) + " has more than 28 digits after the point, as DECIMAL keeps");
    }
    uint32_t words[3];
    if (number.scale < 0 || !digitsTo96Bits(number.digits, words))
      failRange(value, place, VT_DECIMAL, "29 digits either side of zero");
    out.decVal.scale = static_cast<uint8_t>(number.scale);
    out.decVal.sign = number.negative && !number.digits.empty() ? DECIMAL_NEG : 0;
    out.decVal.Lo32 = words[0];
    out.decVal.Mid32 = words[1];
    out.decVal.Hi32 = words[2];
  }

  void readDate(const JsonValue& value, const Place& place, VARIANT& out) const {
    if (value.isNumber()) {
      // A day number the calendar conversion cannot break down would give a
      // time stamp of -1 in every field.
      BrokenDownDate fields;
      if (!breakDownDate(value.asReal(), fields)) {
        fail(place, "the day number " + numberText(value) +
                        " is outside the years 100 to 9999 that a date may have (day numbers "
                        "-657434 to 2958465.99999)");
      }
      out.date = value.asReal();
      return;
    }
    if (value.kind != JsonValue::Kind::string) {
      fail(place,
           "expected a date written YYYY-MM-DDThh:mm:ss or a day number, found " + describe(value));
    }
    const std::string problem = parseDate(value.text, out.date);
    if (!problem.empty())
      fail(place, problem);
  }

  // ----- Arrays.

  // The element type of an array without a type: one for all integers, all
  // numbers, all strings or all booleans, otherwise VARIANT.
  static VARTYPE untypedElementType(const JsonValue& array) {
    bool any = false;
    bool allIntegers = true;
    bool allNumbers = true;
    bool allStrings = true;
    bool allBooleans = true;
    forEachLeaf(array, [&](const JsonValue& leaf) {
      any = true;
      allIntegers = allIntegers && isInteger(leaf);
      allNumbers = allNumbers && leaf.isNumber();
      allStrings = allStrings && leaf.kind == JsonValue::Kind::string;
      allBooleans = allBooleans && leaf.kind == JsonValue::Kind::boolean;
    });
    if (!any || allIntegers)
      return VT_I4;
    if (allNumbers)
      return VT_R8;
    if (allStrings)
      return VT_BSTR;
    if (allBooleans)
      return VT_BOOL;
    return VT_VARIANT;
  }

  template <typename Visit>
  static void forEachLeaf(const JsonValue& node, const Visit& visit) {
    if (node.kind != JsonValue::Kind::array) {
      visit(node);
      return;
    }
    for (const JsonValue& element : node.elements) {
      forEachLeaf(element, visit);
    }
  }

  // The length of every dimension, outermost first; arrays of arrays must be
  // rectangular.
  std::vector<uint32_t> arrayShape(const JsonValue& array, const Place& place) const {
    std::vector<uint32_t> shape;
    for (const JsonValue* node = &array; node->kind == JsonValue::Kind::array;
         node = &node->elements[0]) {
      shape.push_back(static_cast<uint32_t>(node->elements.size()));
      if (node->elements.empty())
        break;
    }
    checkShape(array, place, shape, 0);
    return shape;
  }

  void checkShape(const JsonValue& node, const Place& place, const std::vector<uint32_t>& shape,
                  size_t depth) const {
    if (depth == shape.size()) {
      if (node.kind == JsonValue::Kind::array)
        fail(place, "ragged array: an array where the first element holds a single value");
      return;
    }
    if (node.kind != JsonValue::Kind::array) {
      fail(place, "ragged array: " + describe(node) + " where the first element is a row of " +
                      std::to_string(shape[depth]));
    }
    if (node.elements.size() != shape[depth]) {
      fail(place, "ragged array: this row has " + elementCount(node.elements.size()) +
                      ", the first row has " + std::to_string(shape[depth]));
    }
    for (size_t i = 0; i < node.elements.size(); ++i) {
      checkShape(node.elements[i], place.element(i), shape, depth + 1);
    }
  }

  std::vector<int32_t> lowerBoundsOf(const JsonValue* lowerBounds, const Place& place,
                                     const std::vector<uint32_t>& shape) const {
    std::vector<int32_t> bounds(shape.size(), 0);
    if (lowerBounds == nullptr)
      return bounds;
    if (lowerBounds->kind != JsonValue::Kind::array)
      fail(place, "expected an array, found " + describe(*lowerBounds));
    if (lowerBounds->elements.size() != shape.size()) {
      fail(place, "expected " + std::to_string(shape.size()) +
                      " lower bounds, one for each dimension, found " +
                      std::to_string(lowerBounds->elements.size()));
    }
    for (size_t d = 0; d < shape.size(); ++d) {
      const JsonValue& bound = lowerBounds->elements[d];
      if (!integerWithin(bound, INT32_MIN, INT32_MAX))
        fail(place.element(d), "expected a 32-bit integer, found " + describeNumber(bound));
      bounds[d] = static_cast<int32_t>(bound.asSigned());
      if (shape[d] > 0 && static_cast<int64_t>(bounds[d]) + shape[d] - 1 > INT32_MAX)
        fail(place.element(d), "the upper bound of this dimension would pass 2147483647");
    }
    return bounds;
  }

  // A safe array of `elementType`; `typed` says whether its elements follow
  // that type's rules or are values without a type.
  void readArray(const JsonValue& array, const Place& place, VARTYPE elementType, bool typed,
                 const JsonValue* lowerBounds, const Place& boundsPlace, VARIANT& out) const {
    if (elementType == VT_EMPTY || elementType == VT_NULL)
      fail(place, "there are no arrays of " + typeName(elementType));
    const std::vector<uint32_t> shape = arrayShape(array, place);
    const std::vector<int32_t> lower = lowerBoundsOf(lowerBounds, boundsPlace, shape);
    std::vector<SAFEARRAYBOUND> bounds;
    for (size_t d = 0; d < shape.size(); ++d) {
      bounds.push_back({shape[d], lower[d]});
    }
    SafeArrayHolder safeArray(
        SafeArrayCreate(elementType, static_cast<uint32_t>(bounds.size()), bounds.data()));
    std::vector<int32_t> indices(shape.size(), 0);
    fillArray(array, place, 0, lower, indices, elementType, typed, safeArray.get());
    out.vt = VT_ARRAY | elementType;
    out.parray = safeArray.release();
  }

  void fillArray(const JsonValue& node, const Place& place, size_t depth,
                 const std::vector<int32_t>& lower, std::vector<int32_t>& indices,
                 VARTYPE elementType, bool typed, SAFEARRAY* array) const {
    if (depth < indices.size()) {
      for (size_t i = 0; i < node.elements.size(); ++i) {
        indices[depth] = lower[depth] + static_cast<int32_t>(i);
        fillArray(node.elements[i], place.element(i), depth + 1, lower, indices, elementType, typed,
                  array);
      }
      return;
    }
    VariantHolder element;
    if (elementType == VT_VARIANT || (!typed && elementType != VT_R8)) {
      readValue(node, place, element.get());
    } else {
      readTypedScalar(elementType, node, place, element.get());
    }
    const VARIANT& value = element.get();
    const void* bytes = &value.llVal;
    if (elementType == VT_VARIANT) {
      bytes = &value;
    } else if (elementType == VT_BSTR) {
      bytes = value.bstrVal;
    } else if (elementType == VT_DECIMAL) {
      bytes = &value.decVal;
    }
    if (FAILED(SafeArrayPutElement(array, indices.data(), bytes)))
      throw std::bad_alloc();
  }
};

}  // namespace

bool readPlainNumber(const JsonNumberText& number, VARIANT& out) {
  if (number.integer) {
    int32_t value = 0;
    if (!smallSigned(number, value))
      return false;
    out.vt = VT_I4;
    out.lVal = value;
    return true;
  }
  out.dblVal = realOf(number);
  out.vt = VT_R8;
  return true;
}

bool readPlainString(std::string_view text, VARIANT& out) {
  if (text.find('\0') != std::string_view::npos)
    return false;
  out.bstrVal = newBstr(text);
  out.vt = VT_BSTR;
  return true;
}

void readTaskValue(const JsonValue& value, const JsonPath& path, const std::string& fileName,
                   VARIANT& out) {
  ValueReader(fileName).readValue(value, path, out);
}

}  // namespace OrvekHost
