// Configured values as C text: literals, array bounds and time stamps.
#pragma once

#include <string>

#include "model/lookup_table.h"
#include "model/parameter.h"
#include "platform/variant.h"

namespace CCodeGenerator {

// The C literal of a scalar or array value; clears `out` first. A string
// becomes a literal that denotes exactly its bytes (quotes, backslashes and
// control bytes escaped). Throws RunFailure(E_FAIL), with a cause that
// names the value's type, for a scalar that has no text form (NULL, ERROR, a
// NaN or infinite real, ...), for arrays of three or more dimensions, 2-D
// arrays with exactly one empty dimension and array elements other than
// VT_I2, VT_I4, VT_R4, VT_R8 and VT_UI1.
void writeValueLiteral(const VARIANT& value, std::string& out);

// The text that names a value in a lookup table's ENUM section: its literal,
// except that a 64-bit integer is always its plain digits.
void writeEnumTag(const VARIANT& value, std::string& out);

// Appends the bounds of an array value: "[n]" or "[rows][columns]", nothing
// for an empty array. Throws RunFailure(E_FAIL) for a value that is not
// an array and for the array shapes writeValueLiteral rejects.
void writeArrayDimensions(const VARIANT& value, std::string& out);

// The broken-down time initialiser of a VT_DATE value; throws
// RunFailure(E_FAIL) for any other type.
void writeTimeStampLiteral(const VARIANT& value, std::string& out);

// The name that the parameter's ENUM section of `table` gives the value's
// literal; false, leaving `out` alone, without a table, without an ENUM
// directive or without such an item.
bool lookupEnumLiteral(const LookupTable* table, const Parameter& parameter, const VARIANT& value,
                       std::string& out);

}  // namespace CCodeGenerator
