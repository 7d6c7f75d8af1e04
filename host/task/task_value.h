// Parameter values of a task file: the JSON of one value turned into the
// VARIANT that the request carries.  A value without a type takes its type
// from the JSON; {"type": T, "value": V, "lowerBounds": [...]} gives one
// exactly, CY and DECIMAL keeping the digits the file writes.  Arrays become
// safe arrays of one element type, with their lower bounds.
#pragma once

#include <string>

#include "host/task/json_place.h"
#include "host/task/json_text.h"
#include "platform/variant.h"

namespace OrvekHost {

// Reads `value`, found at `path` in the file `fileName`, into `out`; the
// path is written out only for a message.  `out`
// starts empty, and the caller clears it whether reading succeeds or not.
// A value that cannot be a VARIANT is a TaskFileError naming the place.
void readTaskValue(const JsonValue& value, const JsonPath& path, const std::string& fileName,
                   VARIANT& out);

// The values that most tasks hold, read without a JsonValue into `out`:
// an untyped number that is an integer in I4's range or a real number, and a
// string without a NUL character.  False for any other, `out` untouched;
// readTaskValue reads those.
bool readPlainNumber(const JsonNumberText& number, VARIANT& out);
bool readPlainString(std::string_view text, VARIANT& out);

}  // namespace OrvekHost
