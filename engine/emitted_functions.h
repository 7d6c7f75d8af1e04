// The texts of the shared constructs and functions, and the run-wide lists
// that keep every prototype and definition to one copy.
#pragma once

#include <string>
#include <vector>

#include "model/code_construct.h"
#include "model/function.h"
#include "model/template_function.h"

namespace CCodeGenerator {

void writeSharedConstruct(CodeConstruct& construct, std::string& text);
void writeSharedFunctionPrototype(Function& function, std::string& text);
// Each writes at most once per run per function name.
void writeTemplatePrototype(TemplateFunction& function, std::string& text);
void writeFunctionDefinition(Function& function, std::string& text);

// Names of the template functions whose prototype, and of the functions whose
// definition, has been written in this run; compared byte for byte.
extern std::vector<std::string> emittedPrototypes;
extern std::vector<std::string> emittedDefinitions;

// Empties the emitted-prototype and emitted-definition lists.
void clearEmittedNames();

}  // namespace CCodeGenerator
