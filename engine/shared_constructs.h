// The constructs the used template functions reach, and the run-wide lists
// that keep every prototype and definition to one copy.
#pragma once

#include <string>
#include <vector>

#include "frontend/parser.h"

namespace CCodeGenerator {

void collectSharedConstructs(Parser& parser, const std::vector<TemplateFunction*>& roots,
                             std::vector<CodeConstruct*>& functions,
                             std::vector<CodeConstruct*>& others);

// Orders constructs by the line and column of their first token.
void sortBySourcePosition(std::vector<CodeConstruct*>& constructs);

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
