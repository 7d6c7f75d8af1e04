// The one way to read a template file: the file's Template, or its
// diagnostics.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "frontend/error_manager.h"
#include "model/template.h"

namespace CCodeGenerator {

// The template of the file at `path`, or null when the file cannot be read or
// has any diagnostic.  The diagnostics go to `sink`, a manager of its own for
// this file, which then holds them, their report and whether the parse
// stopped at the error limit.  Exceptions other than the parse's own (an
// allocation failure) leave the function.
std::unique_ptr<const Template> parseTemplate(const std::string& path, CCodeGenErrorManager& sink);

// The same for `text`, read as the file at `path` would be: the text an
// editor holds before it is saved.
std::unique_ptr<const Template> parseTemplateText(const std::string& path, std::string_view text,
                                                  CCodeGenErrorManager& sink);

}  // namespace CCodeGenerator
