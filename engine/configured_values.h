// What a step writes for a configured value, or why it cannot: the rule of
// the write phase, which the program's task check calls too, so that a value
// the generator would refuse is refused at its place in the task file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/lookup_table.h"
#include "model/parameter.h"
#include "platform/variant.h"

namespace CCodeGenerator {

// How a configured value reaches the step.
enum class ValueUse : uint8_t {
  kLiteral,    // a scalar: passed as its literal (or its lookup table's name)
  kArray,      // held in a local array initialised with it
  kTimeStamp,  // held in a local time stamp
  kNoEffect,   // an output's: its variable starts as INITIAL_VALUE says
};
ValueUse valueUseOf(const Parameter& parameter);

// Where a value stands, put into words only when it fails: "step 0,
// parameter "gain" of "Scale"" for the generator.
class ValuePlace {
 public:
  virtual std::string text() const = 0;

 protected:
  ~ValuePlace() = default;
};

// The literals of the real scalars written lately, by the bits of their
// value: a task configures few distinct values, and the shortest text of a
// real is costly to find.
struct RealLiteralCache {
  struct Entry {
    uint64_t bits = 0;
    uint8_t size = 0;  // 0 for a slot that holds none
    char text[23];
  };
  std::array<Entry, 64> entries;
};

// Each writer throws RunFailure(E_FAIL) with a cause that names `place`.

// Into the empty `out`, the literal passed for a scalar input: the lookup
// table's name for the value if its ENUM section has one, else the value as
// C text.  A value whose literal is empty (EMPTY, or an empty name in the
// table) would leave the call without an argument, and a date's text is no
// C; only a time-stamp parameter takes a date.  True when the text is the
// table's name.
bool writeScalarValue(const LookupTable* table, const Parameter& parameter, const VARIANT& value,
                      const ValuePlace& place, std::string& out, RealLiteralCache* cache = nullptr);

// The literal and the bounds of a configured array into the emptied
// `literal` and `dimensions`.  A string for an array of `char` is its
// string literal, without bounds (the declaration takes the parameter's
// ARRAY_SIZE): true then.  Such a string must fit an ARRAY_SIZE that is a
// number, its terminating NUL included.
bool writeArrayValue(const Parameter& parameter, const VARIANT& value, const ValuePlace& place,
                     std::string& literal, std::string& dimensions);

// The initialiser of a time stamp; the value must be a date.
void writeTimeStampValue(const VARIANT& value, const ValuePlace& place, std::string& literal);

// Writes the value as the step would for `parameter`, and throws as the
// step would; an output's value is not written.
void checkConfiguredValue(const LookupTable* table, const Parameter& parameter,
                          const VARIANT& value, const ValuePlace& place,
                          RealLiteralCache* cache = nullptr);

}  // namespace CCodeGenerator
