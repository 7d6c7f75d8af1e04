// Warnings about a template that parses but is likely wrong: directive keys
// the generator ignores, a file without any step template, and inline
// templates that would leave the generated function early.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/error_manager.h"
#include "frontend/parser.h"

namespace CCodeGenerator {

// A warning is a record of the same fields as an error: its place when it
// has one, and its text.
using TemplateWarning = Diagnostic;

// Warnings about a template that parsed without errors; in source order.
// A warning without a position (about the whole file) comes first.  Walks the
// parser's lists of directives and template functions to their end, which
// leaves their cursors at the first element.
std::vector<TemplateWarning> lintTemplate(Parser& parser);

}  // namespace CCodeGenerator
