// Whether a configured value can be what a parameter's C type holds: the
// kind of the value (a number, a string, an array of one or two dimensions)
// against the parameter's declaration, a number against an integer type,
// and the value of a parameter that gives an array its size.  The program's
// task check reports each misfit at the value's place in the task; the
// engine can ask the same.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "model/parameter.h"
#include "platform/variant.h"

namespace CCodeGenerator {

// What a parameter's declaration says about the values it can take.  Only
// the words C itself defines are known: a type named by a typedef could be
// anything, and the checks leave its values alone.
struct ParameterCType {
  enum class Base : uint8_t {
    kPlainChar,  // char: a pointer to it takes a string
    kSizedChar,  // signed char, unsigned char: an array of it takes a string
    kInteger,    // every other integer type, and enum types
    kBool,       // _Bool, bool
    kReal,       // float, double, long double
    kVoid,       // void: a pointer to it takes anything
    kAggregate,  // struct or union
    kUnknown,    // a typedef name, or words this does not know
  };
  Base base = Base::kUnknown;
  // Integer types: the smallest and largest value every C compiler the
  // generated code is built with gives the type (long as the widest).
  int64_t minimum = 0;
  uint64_t maximum = 0;
  // The dimensions of the values it takes: one for an array or a pointer,
  // two for an array of pointers or a pointer to pointers; 0 for a scalar.
  int dimensions = 0;
};

ParameterCType cTypeOf(const Parameter& parameter);

// An array of a character type, one-dimensional: a string initialises it.
bool isCharArray(const Parameter& parameter);

// The parameter's type as messages show it: "double[]", "char*".
std::string declaredTypeText(const Parameter& parameter);

// A scalar value as a number, for the checks of integers and sizes.
struct NumberValue {
  bool negative = false;
  bool whole = true;
  bool huge = false;       // a whole number whose magnitude is 2^64 or more
  uint64_t magnitude = 0;  // of a whole number that is not huge
};

// The value as a number; nothing for a value that is not one (a string, a
// date, an array, an empty value).
std::optional<NumberValue> numberValue(const VARIANT& value);

// Why a value cannot be what the parameter's type holds.
struct ValueMisfit {
  enum class Kind : uint8_t {
    kNone,
    kStringForNonString,   // a string for a parameter that is not a char pointer or array
    kArrayForScalar,       // an array for a parameter that is neither an array nor a pointer
    kScalarForArray,       // a number or a string (of a type other than char) for an array
    kTwoDimensionsForOne,  // a two-dimensional array for a one-dimensional parameter
    kOneDimensionForTwo,   // and the reverse
    kNumberForNonNumber,   // a number for a pointer (0 aside) or a structure
    kFraction,             // a number with a fractional part for an integer type
    kOutOfRange,           // a whole number outside an integer type's range
  };
  Kind kind = Kind::kNone;
  // For kFraction and kOutOfRange in an array: the element's position,
  // counted from 0 in each dimension (the row first).
  bool inElement = false;
  int dimensions = 0;
  int64_t index[2] = {0, 0};
  // For kFraction and kOutOfRange: the number as C writes it.
  std::string number;
  // The parameter's type, for kOutOfRange its range.
  ParameterCType type;
};

// The first misfit of `value` for `parameter`, or kNone.  Parameters whose
// value the generator does not write as it is are not looked at: outputs,
// time stamps (TM) and scalars whose value a lookup table names (ENUM).
// Values that have no C text (an empty value, a date, an array of strings)
// are left to the writers that refuse them.
ValueMisfit valueMisfit(const Parameter& parameter, const VARIANT& value);

// The first array among a function's `parameters` whose size `count`
// gives: by its ARRAY_SIZE, when that is the count's name, or by its
// SIZE_PARAM.  Null when none.
struct CountedArray {
  const Parameter* array = nullptr;
  const char* directive = nullptr;  // DirectiveKey::kArraySize or kSizeParam
};
CountedArray countedArray(std::span<const Parameter* const> parameters, const Parameter& count);

// Why a value cannot be the size of an array: zero, a negative number, a
// number with a fractional part, a string.
enum class CountMisfit : uint8_t { kNone, kZero, kNegative, kFraction, kString };
CountMisfit countMisfit(const VARIANT& value);

}  // namespace CCodeGenerator
