// Warnings about a template that parses but is likely wrong: directive keys
// the generator ignores, a file without any step template, and inline
// templates that would leave the generated function early.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/error_manager.h"
#include "model/template.h"

namespace CCodeGenerator {

// A warning is a record of the same fields as an error: its place when it
// has one, and its text.
using TemplateWarning = Diagnostic;

// Warnings about a template; in source order.  A warning without a position
// (about the whole file) comes first.
std::vector<TemplateWarning> lintTemplate(const Template& parsed);

// The keys that the generator looks up in the file-level directive lists, and
// in the list after a parameter: the keys the lint takes as known.
const std::vector<std::string>& fileLevelDirectiveKeys();
const std::vector<std::string>& parameterDirectiveKeys();

}  // namespace CCodeGenerator
