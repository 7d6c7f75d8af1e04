// Parameter values of a task file: the JSON of one value turned into the
// VARIANT that the request carries.  A value without a type takes its type
// from the JSON; {"type": T, "value": V, "lowerBounds": [...]} gives one
// exactly, CY and DECIMAL keeping the digits the file writes.  Arrays become
// safe arrays of one element type, with their lower bounds.
#pragma once

#include <string>

#include "host/json_place.h"
#include "platform/variant.h"

namespace OrvekHost {

// Reads `value`, found at `path` in the file `fileName`, into `out`.  `out`
// starts empty, and the caller clears it whether reading succeeds or not.
// A value that cannot be a VARIANT is a TaskFileError naming the place.
void readTaskValue(const JsonValue& value, const std::string& path, const std::string& fileName,
                   VARIANT& out);

}  // namespace OrvekHost
