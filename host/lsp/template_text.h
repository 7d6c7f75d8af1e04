// What the language server shows of a parsed template: a template
// function's declaration with its directives, a parameter's, and the tokens
// that name a function or a parameter, whose places editors jump to.
#pragma once

#include <string>

#include "model/template.h"

namespace OrvekHost {

// The definition up to its body, as the template writes it, directive lists
// included: "template static int Scale(double gain, double *out /*[[ OUT ]]*/)".
std::string functionHeaderText(const CCodeGenerator::Function& function);

// Markdown for a hover: the header in a C block, and for a template
// function its kind.
std::string functionMarkdown(const CCodeGenerator::TemplateFunction& function);
// The parameter's declaration and its directives, and whose parameter it is.
std::string parameterMarkdown(const CCodeGenerator::TemplateFunction& function,
                              const CCodeGenerator::Parameter& parameter);

// The token of the function's name in its definition; null if none is found.
const CCodeGenerator::Token* functionNameToken(const CCodeGenerator::Function& function);
// The token of the parameter's name in the function's definition.
const CCodeGenerator::Token* parameterNameToken(const CCodeGenerator::TemplateFunction& function,
                                                const CCodeGenerator::Parameter& parameter);

}  // namespace OrvekHost
