// Warnings about a template that parses but is likely wrong: directive keys
// the generator ignores, a file without any step template, inline templates
// that would leave the generated function early, directives that name what
// the template does not declare or that do not fit their parameter, and, for
// the template alone, what no task can generate or compile.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/declared_names.h"
#include "frontend/error_manager.h"
#include "model/parameter.h"
#include "model/template.h"

namespace CCodeGenerator {

// A warning is a record of the same fields as an error: its place when it
// has one, and its text.
using TemplateWarning = Diagnostic;

// Warnings about a template as generate gives them before a task; in
// source order.  A warning without a position (about the whole file) comes
// first.
std::vector<TemplateWarning> lintTemplate(const Template& parsed);

// The warnings of the template alone, as `check` gives them: lintTemplate's,
// a directive that generation needs and the template lacks (generate fails
// with it instead), and every output array copied with memcpy when the
// template does not include <string.h> (generate warns about the copies it
// writes).  In source order, as lintTemplate's.
std::vector<TemplateWarning> lintTemplateAlone(const Template& parsed);

// The warning about an output array that the generated function copies
// with memcpy, when neither the template nor a header beside it includes
// <string.h>; nothing otherwise.
std::optional<TemplateWarning> memcpyWarning(const Parameter& parameter,
                                             const DeclaredNames& declared);

// The keys that the generator looks up in the file-level directive lists, and
// in the list after a parameter: the keys the lint takes as known.
const std::vector<std::string>& fileLevelDirectiveKeys();
const std::vector<std::string>& parameterDirectiveKeys();

}  // namespace CCodeGenerator
