#include "model/value_fit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "model/run_failure.h"
#include "model/value_literal.h"

namespace CCodeGenerator {
namespace {

__extension__ typedef unsigned __int128 Uint128;

constexpr int64_t kInt64Min = INT64_MIN;
constexpr uint64_t kInt64Max = INT64_MAX;

// The words of a type's text, without the qualifiers that do not change
// what values it takes.
std::vector<std::string_view> typeWords(std::string_view text) {
  std::vector<std::string_view> words;
  size_t position = 0;
  while (position < text.size()) {
    const size_t start = text.find_first_not_of(" \t\r\n", position);
    if (start == std::string_view::npos)
      break;
    size_t end = text.find_first_of(" \t\r\n", start);
    if (end == std::string_view::npos)
      end = text.size();
    const std::string_view word = text.substr(start, end - start);
    if (word != "const" && word != "volatile" && word != "register" && word != "restrict")
      words.push_back(word);
    position = end;
  }
  return words;
}

ParameterCType integer(int64_t minimum, uint64_t maximum) {
  ParameterCType type;
  type.base = ParameterCType::Base::kInteger;
  type.minimum = minimum;
  type.maximum = maximum;
  return type;
}

// The exact-width and size types of <stdint.h> and <stddef.h>, which
// templates use as if C had them.
ParameterCType standardTypedef(std::string_view word) {
  static const struct {
    const char* name;
    int64_t minimum;
    uint64_t maximum;
  } kTypes[] = {
      {"int8_t", INT8_MIN, INT8_MAX},     {"uint8_t", 0, UINT8_MAX},
      {"int16_t", INT16_MIN, INT16_MAX},  {"uint16_t", 0, UINT16_MAX},
      {"int32_t", INT32_MIN, INT32_MAX},  {"uint32_t", 0, UINT32_MAX},
      {"int64_t", kInt64Min, kInt64Max},  {"uint64_t", 0, UINT64_MAX},
      {"size_t", 0, UINT64_MAX},          {"ptrdiff_t", kInt64Min, kInt64Max},
      {"intptr_t", kInt64Min, kInt64Max}, {"uintptr_t", 0, UINT64_MAX},
  };
  for (const auto& known : kTypes) {
    if (word == known.name)
      return integer(known.minimum, known.maximum);
  }
  ParameterCType type;
  if (word == "bool")
    type.base = ParameterCType::Base::kBool;
  return type;
}

// The base type that C's own type words name; kUnknown for any other word.
ParameterCType builtInType(const std::vector<std::string_view>& words) {
  int chars = 0, shorts = 0, ints = 0, longs = 0, signeds = 0, unsigneds = 0, reals = 0;
  bool isVoid = false;
  bool isBool = false;
  for (const std::string_view word : words) {
    if (word == "char")
      ++chars;
    else if (word == "short")
      ++shorts;
    else if (word == "int")
      ++ints;
    else if (word == "long")
      ++longs;
    else if (word == "signed")
      ++signeds;
    else if (word == "unsigned")
      ++unsigneds;
    else if (word == "float" || word == "double")
      ++reals;
    else if (word == "void")
      isVoid = true;
    else if (word == "_Bool")
      isBool = true;
    else
      return {};
  }
  ParameterCType type;
  if (isVoid) {
    type.base = ParameterCType::Base::kVoid;
  } else if (isBool) {
    type.base = ParameterCType::Base::kBool;
  } else if (reals > 0) {
    type.base = ParameterCType::Base::kReal;
  } else if (chars > 0) {
    type = unsigneds > 0 ? integer(0, UINT8_MAX)
           : signeds > 0 ? integer(INT8_MIN, INT8_MAX)
                         : integer(INT8_MIN, UINT8_MAX);  // signed or not, as the compiler likes
    type.base = signeds + unsigneds > 0 ? ParameterCType::Base::kSizedChar
                                        : ParameterCType::Base::kPlainChar;
  } else if (shorts > 0) {
    type = unsigneds > 0 ? integer(0, UINT16_MAX) : integer(INT16_MIN, INT16_MAX);
  } else if (longs > 0) {
    // long has 32 bits on some targets and 64 on others: a value outside
    // 64 bits fits neither.
    type = unsigneds > 0 ? integer(0, UINT64_MAX) : integer(kInt64Min, kInt64Max);
  } else if (ints + signeds + unsigneds > 0) {
    type = unsigneds > 0 ? integer(0, UINT32_MAX) : integer(INT32_MIN, INT32_MAX);
  }
  return type;
}

bool isZero(const NumberValue& number) {
  return number.whole && !number.huge && number.magnitude == 0;
}

bool inRange(const NumberValue& number, const ParameterCType& type) {
  if (number.huge)
    return false;
  if (number.negative) {
    // The magnitude of the smallest value, without overflowing its negation.
    const uint64_t lowest = type.minimum >= 0 ? 0 : static_cast<uint64_t>(-(type.minimum + 1)) + 1;
    return number.magnitude <= lowest;
  }
  return number.magnitude <= type.maximum;
}

bool isIntegerBase(ParameterCType::Base base) {
  return base == ParameterCType::Base::kInteger || base == ParameterCType::Base::kPlainChar ||
         base == ParameterCType::Base::kSizedChar;
}

// A number for an integer type: it must be whole and in the type's range.
ValueMisfit::Kind numberMisfit(const NumberValue& number, const ParameterCType& type) {
  if (!isIntegerBase(type.base))
    return ValueMisfit::Kind::kNone;
  if (!number.whole)
    return ValueMisfit::Kind::kFraction;
  return inRange(number, type) ? ValueMisfit::Kind::kNone : ValueMisfit::Kind::kOutOfRange;
}

std::string literalOf(const VARIANT& value) {
  std::string text;
  try {
    writeValueLiteral(value, text);
  } catch (const RunFailure&) {
    text.clear();
  }
  return text;
}

// The first element of a numeric array that an integer type cannot hold.
ValueMisfit elementMisfit(const VARIANT& value, uint32_t dimensions, const ParameterCType& type) {
  ValueMisfit misfit;
  const VARTYPE elementType = value.vt & VT_TYPEMASK;
  if (elementType != VT_I2 && elementType != VT_I4 && elementType != VT_UI1 &&
      elementType != VT_R4 && elementType != VT_R8)
    return misfit;  // the writers refuse the other element types
  int32_t lower[2] = {0, 0};
  int64_t count[2] = {1, 1};
  for (uint32_t d = 0; d < dimensions; ++d) {
    int32_t upper = 0;
    if (FAILED(SafeArrayGetLBound(value.parray, d + 1, &lower[d])) ||
        FAILED(SafeArrayGetUBound(value.parray, d + 1, &upper)))
      return misfit;
    count[d] = static_cast<int64_t>(upper) - lower[d] + 1;
  }
  for (int64_t i = 0; i < count[0]; ++i) {
    for (int64_t j = 0; j < (dimensions == 2 ? count[1] : 1); ++j) {
      const int32_t indices[2] = {static_cast<int32_t>(lower[0] + i),
                                  static_cast<int32_t>(lower[1] + j)};
      VARIANT element;
      VariantInit(&element);
      if (FAILED(SafeArrayGetElement(value.parray, indices, &element.llVal)))
        return misfit;
      element.vt = elementType;
      const std::optional<NumberValue> number = numberValue(element);
      if (!number)
        continue;
      const ValueMisfit::Kind kind = numberMisfit(*number, type);
      if (kind != ValueMisfit::Kind::kNone) {
        misfit.kind = kind;
        misfit.inElement = true;
        misfit.dimensions = static_cast<int>(dimensions);
        misfit.index[0] = i;
        misfit.index[1] = j;
        misfit.number = literalOf(element);
        return misfit;
      }
    }
  }
  return misfit;
}

ValueMisfit arrayMisfit(const Parameter& parameter, const VARIANT& value,
                        const ParameterCType& type) {
  ValueMisfit misfit;
  misfit.type = type;
  const uint32_t dimensions = value.parray != nullptr ? SafeArrayGetDim(value.parray) : 0;
  if (dimensions == 0 || dimensions > 2)
    return misfit;  // no elements, or a shape the writers refuse
  if (type.base == ParameterCType::Base::kUnknown) {
    // A typedef may be a pointer or an array, of any depth.
    if (parameter.isArray() || parameter.pointerLevel > 0)
      return misfit;
  }
  if (type.dimensions == 0) {
    if (type.base != ParameterCType::Base::kUnknown)
      misfit.kind = ValueMisfit::Kind::kArrayForScalar;
    return misfit;
  }
  if (type.base == ParameterCType::Base::kUnknown)
    return misfit;
  if (type.dimensions == 1 && dimensions == 2) {
    misfit.kind = ValueMisfit::Kind::kTwoDimensionsForOne;
    return misfit;
  }
  if (type.dimensions >= 2 && dimensions == 1) {
    misfit.kind = ValueMisfit::Kind::kOneDimensionForTwo;
    return misfit;
  }
  ValueMisfit element = elementMisfit(value, dimensions, type);
  element.type = type;
  return element;
}

// One dimension of a character type: what a string initialises.
bool isCharArray(const ParameterCType& type) {
  using Base = ParameterCType::Base;
  return (type.base == Base::kPlainChar || type.base == Base::kSizedChar) && type.dimensions == 1;
}

ValueMisfit scalarMisfit(const Parameter& parameter, const VARIANT& value,
                         const ParameterCType& type) {
  ValueMisfit misfit;
  misfit.type = type;
  const bool isString = value.vt == VT_BSTR;
  const std::optional<NumberValue> number = numberValue(value);
  if (!isString && !number)
    return misfit;  // no C text: the writers say so
  using Base = ParameterCType::Base;
  if (parameter.isArray()) {
    const bool charArray = isCharArray(type);
    if (!(isString && (charArray || type.base == Base::kUnknown)))
      misfit.kind = ValueMisfit::Kind::kScalarForArray;
    return misfit;
  }
  if (parameter.enumDirective() != nullptr || type.base == Base::kUnknown)
    return misfit;
  if (isString) {
    const bool takesString =
        parameter.pointerLevel == 1 && (type.base == Base::kPlainChar || type.base == Base::kVoid);
    if (!takesString)
      misfit.kind = ValueMisfit::Kind::kStringForNonString;
    return misfit;
  }
  if (parameter.pointerLevel > 0 || type.base == Base::kAggregate || type.base == Base::kVoid) {
    // 0 is the null pointer; no other number is a pointer, and none a structure.
    if (!(parameter.pointerLevel > 0 && isZero(*number)))
      misfit.kind = ValueMisfit::Kind::kNumberForNonNumber;
    return misfit;
  }
  misfit.kind = numberMisfit(*number, type);
  if (misfit.kind != ValueMisfit::Kind::kNone)
    misfit.number = literalOf(value);
  return misfit;
}

NumberValue signedNumber(int64_t value) {
  NumberValue number;
  number.negative = value < 0;
  number.magnitude =
      number.negative ? static_cast<uint64_t>(-(value + 1)) + 1 : static_cast<uint64_t>(value);
  return number;
}

NumberValue unsignedNumber(uint64_t value) {
  NumberValue number;
  number.magnitude = value;
  return number;
}

std::optional<NumberValue> realNumber(double value) {
  if (!std::isfinite(value))
    return std::nullopt;
  NumberValue number;
  number.negative = value < 0;
  number.whole = std::floor(value) == value;
  const double magnitude = std::floor(std::fabs(value));
  if (magnitude >= 18446744073709551616.0)
    number.huge = true;
  else
    number.magnitude = static_cast<uint64_t>(magnitude);
  return number;
}

NumberValue decimalNumber(const DECIMAL& decimal) {
  const Uint128 mantissa = (static_cast<Uint128>(decimal.Hi32) << 64) |
                           (static_cast<Uint128>(decimal.Mid32) << 32) | decimal.Lo32;
  Uint128 divisor = 1;
  for (int digit = 0; digit < decimal.scale && digit < 38; ++digit)
    divisor *= 10;
  NumberValue number;
  number.negative = (decimal.sign & DECIMAL_NEG) != 0 && mantissa != 0;
  number.whole = mantissa % divisor == 0;
  const Uint128 whole = mantissa / divisor;
  number.huge = (whole >> 64) != 0;
  number.magnitude = number.huge ? 0 : static_cast<uint64_t>(whole);
  return number;
}

// The type that a parameter's type words name, without its dimensions.
ParameterCType baseTypeOf(std::string_view typeText) {
  const std::vector<std::string_view> words = typeWords(typeText);
  ParameterCType type;
  if (!words.empty() && (words[0] == "struct" || words[0] == "union")) {
    type.base = ParameterCType::Base::kAggregate;
  } else if (!words.empty() && words[0] == "enum") {
    type = integer(INT32_MIN, INT32_MAX);
  } else if (words.size() == 1 &&
             standardTypedef(words[0]).base != ParameterCType::Base::kUnknown) {
    type = standardTypedef(words[0]);
  } else if (!words.empty()) {
    type = builtInType(words);
  }
  return type;
}

}  // namespace

ParameterCType cTypeOf(const Parameter& parameter) {
  // Asked for every value of every step, mostly of the same few types: the
  // last type text's answer is kept.
  thread_local std::string lastText;
  thread_local ParameterCType lastType;
  thread_local bool known = false;
  if (!known || lastText != parameter.typeText) {
    lastType = baseTypeOf(parameter.typeText);
    lastText = parameter.typeText;
    known = true;
  }
  ParameterCType type = lastType;
  type.dimensions = (parameter.isArray() ? 1 : 0) + std::max(parameter.pointerLevel, 0);
  return type;
}

bool isCharArray(const Parameter& parameter) {
  return parameter.isArray() && isCharArray(cTypeOf(parameter));
}

std::string declaredTypeText(const Parameter& parameter) {
  return parameter.typeText +
         std::string(static_cast<size_t>(std::max(parameter.pointerLevel, 0)), '*') +
         (parameter.isArray() ? "[]" : "");
}

std::optional<NumberValue> numberValue(const VARIANT& value) {
  switch (value.vt) {
    case VT_I1:
      return signedNumber(value.cVal);
    case VT_I2:
      return signedNumber(value.iVal);
    case VT_I4:
      return signedNumber(value.lVal);
    case VT_INT:
      return signedNumber(value.intVal);
    case VT_I8:
      return signedNumber(value.llVal);
    case VT_UI1:
      return unsignedNumber(value.bVal);
    case VT_UI2:
      return unsignedNumber(value.uiVal);
    case VT_UI4:
      return unsignedNumber(value.ulVal);
    case VT_UINT:
      return unsignedNumber(value.uintVal);
    case VT_UI8:
      return unsignedNumber(value.ullVal);
    case VT_BOOL:
      return unsignedNumber(value.boolVal != VARIANT_FALSE ? 1 : 0);
    case VT_R4:
      return realNumber(value.fltVal);
    case VT_R8:
      return realNumber(value.dblVal);
    case VT_CY: {
      NumberValue number = signedNumber(value.cyVal.int64);
      number.whole = number.magnitude % 10000 == 0;
      number.magnitude /= 10000;
      return number;
    }
    case VT_DECIMAL:
      return decimalNumber(value.decVal);
    default:
      return std::nullopt;
  }
}

ValueMisfit valueMisfit(const Parameter& parameter, const VARIANT& value) {
  if (parameter.isOutput() || parameter.isTimeStamp() || (value.vt & VT_BYREF) != 0)
    return {};
  const ParameterCType type = cTypeOf(parameter);
  return (value.vt & VT_ARRAY) != 0 ? arrayMisfit(parameter, value, type)
                                    : scalarMisfit(parameter, value, type);
}

CountedArray countedArray(std::span<const Parameter* const> parameters, const Parameter& count) {
  for (const Parameter* array : parameters) {
    if (array == &count)
      continue;
    if (const Directive* size = array->arraySizeDirective();
        size != nullptr && array->isArray() && size->valueTextEquals(count.name))
      return {array, DirectiveKey::kArraySize};
    if (const Directive* size = array->sizeParamDirective();
        size != nullptr && size->valueTextEquals(count.name))
      return {array, DirectiveKey::kSizeParam};
  }
  return {};
}

CountMisfit countMisfit(const VARIANT& value) {
  if (value.vt == VT_BSTR)
    return CountMisfit::kString;
  const std::optional<NumberValue> number = numberValue(value);
  if (!number)
    return CountMisfit::kNone;  // no C text: the writers say so
  if (!number->whole)
    return CountMisfit::kFraction;
  if (number->negative)
    return CountMisfit::kNegative;
  return isZero(*number) ? CountMisfit::kZero : CountMisfit::kNone;
}

}  // namespace CCodeGenerator
