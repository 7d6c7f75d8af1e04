// How a run fails: the status it ends with and the cause, in plain words,
// that the host is told.  Every cause that names a place of the task says it
// the same way.
#pragma once

#include <cstddef>
#include <string>

#include "frontend/parser.h"

namespace CCodeGenerator {

// Ends the run with E_FAIL and `cause`.
[[noreturn]] void failRun(const std::string& cause);

// `text` between double quotes.
std::string quoted(const std::string& text);

// What a step index is measured against: "the task's steps are numbered 0
// to 4", or "the task has no steps".
std::string stepRangeText(size_t stepCount);

// Ends the run for a step whose template function the file does not define:
// `step 3 names the template function "PidRn", which pid.c does not define;
// did you mean "PidRun"?`.
[[noreturn]] void failUndefinedTemplateFunction(Parser& parser, size_t stepIndex,
                                                const std::string& functionName);

}  // namespace CCodeGenerator
