#include "engine/configured_values.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "model/directive.h"
#include "model/run_failure.h"
#include "model/value_fit.h"
#include "model/value_literal.h"
#include "platform/narrow_text.h"

namespace CCodeGenerator {
namespace {

[[noreturn]] void fail(const std::string& cause) {
  throw RunFailure(E_FAIL, cause);
}

// The value writers fail without knowing where the value stands; the cause
// gets that added in front.
[[noreturn]] void failWriting(const RunFailure& failure, const ValuePlace& place) {
  throw RunFailure(failure.status,
                   "the value of " + place.text() + " cannot be written: " + failure.cause);
}

// The element count an ARRAY_SIZE gives when it is a whole number.
std::optional<size_t> numericArraySize(const Parameter& parameter) {
  const Directive* size = parameter.arraySizeDirective();
  if (size == nullptr)
    return std::nullopt;
  std::string_view text = size->valueText();
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos)
    return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  size_t count = 0;
  for (const char digit : text)
    count = count * 10 + static_cast<size_t>(digit - '0');
  return count;
}

void writeRealLiteral(const VARIANT& value, std::string& out, RealLiteralCache& cache) {
  // The literal is a function of the value's bits alone.
  uint64_t bits = 0;
  std::memcpy(&bits, &value.dblVal, sizeof bits);
  RealLiteralCache::Entry& kept = cache.entries[(bits * 0x9E3779B97F4A7C15ull) >> 58];
  if (kept.size != 0 && kept.bits == bits) {
    out.assign(kept.text, kept.size);
    return;
  }
  writeValueLiteral(value, out);
  if (!out.empty() && out.size() <= sizeof kept.text) {
    kept.bits = bits;
    kept.size = static_cast<uint8_t>(out.size());
    std::memcpy(kept.text, out.data(), out.size());
  }
}

}  // namespace

ValueUse valueUseOf(const Parameter& parameter) {
  if (parameter.isOutput())
    return ValueUse::kNoEffect;
  if (parameter.isArray())
    return ValueUse::kArray;
  if (parameter.isTimeStamp())
    return ValueUse::kTimeStamp;
  return ValueUse::kLiteral;
}

bool writeScalarValue(const LookupTable* table, const Parameter& parameter, const VARIANT& value,
                      const ValuePlace& place, std::string& out, RealLiteralCache* cache) {
  bool named = false;
  try {
    named = table != nullptr && parameter.enumDirective() != nullptr &&
            lookupEnumLiteral(table, parameter, value, out);
    if (named) {
      // Written below: an empty name is refused like an empty literal.
    } else if (value.vt == VT_R8 && cache != nullptr) {
      writeRealLiteral(value, out, *cache);
      return false;
    } else {
      writeValueLiteral(value, out);
    }
  } catch (const RunFailure& failure) {
    failWriting(failure, place);
  }
  if (named) {
    if (out.empty()) {
      fail("the value of " + place.text() +
           " has an empty name in the lookup table, which gives no C text to pass");
    }
    return true;
  }
  if (value.vt == VT_DATE) {
    fail("the value of " + place.text() +
         " is a DATE, which only a time-stamp parameter (one with a TM directive) can take");
  }
  if (out.empty()) {
    fail("the value of " + place.text() +
         ((value.vt & VT_ARRAY) != 0 ? " is an empty array" : " is EMPTY") +
         ", which gives no C text to pass");
  }
  return false;
}

bool writeArrayValue(const Parameter& parameter, const VARIANT& value, const ValuePlace& place,
                     std::string& literal, std::string& dimensions) {
  dimensions.clear();
  if (value.vt == VT_BSTR && isCharArray(parameter)) {
    std::string text;
    if (value.bstrVal != nullptr)
      utf16ToNarrow(std::u16string_view(value.bstrVal, SysStringLen(value.bstrVal)), text);
    if (const std::optional<size_t> size = numericArraySize(parameter);
        size && text.size() + 1 > *size) {
      fail("the value of " + place.text() + " is a string of " + std::to_string(text.size()) +
           " bytes, which with its terminating NUL does not fit the " + std::to_string(*size) +
           " characters that ARRAY_SIZE gives the array");
    }
    writeValueLiteral(value, literal);
    return true;
  }
  try {
    writeValueLiteral(value, literal);
    writeArrayDimensions(value, dimensions);
  } catch (const RunFailure& failure) {
    failWriting(failure, place);
  }
  return false;
}

void writeTimeStampValue(const VARIANT& value, const ValuePlace& place, std::string& literal) {
  if (value.vt != VT_DATE) {
    fail(place.text() + " is a time stamp, but its configured value is not a date");
  }
  try {
    writeTimeStampLiteral(value, literal);
  } catch (const RunFailure& failure) {
    failWriting(failure, place);
  }
}

void checkConfiguredValue(const LookupTable* table, const Parameter& parameter,
                          const VARIANT& value, const ValuePlace& place, RealLiteralCache* cache) {
  std::string literal;
  std::string dimensions;
  switch (valueUseOf(parameter)) {
    case ValueUse::kLiteral:
      writeScalarValue(table, parameter, value, place, literal, cache);
      return;
    case ValueUse::kArray:
      writeArrayValue(parameter, value, place, literal, dimensions);
      return;
    case ValueUse::kTimeStamp:
      writeTimeStampValue(value, place, literal);
      return;
    case ValueUse::kNoEffect:
      return;
  }
}

}  // namespace CCodeGenerator
