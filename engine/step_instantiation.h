// Binding the parameters of every step and writing one step's declarations,
// initialisation, call or inline body, and clean-up.
#pragma once

#include <string>

#include "engine/step_list.h"
#include "frontend/parser.h"
#include "model/lookup_table.h"
#include "model/template_function.h"
#include "model/unique_names.h"

namespace CCodeGenerator {

// Fills `bindings` and `bindingCount` of every step; E_FAIL for a step whose
// template function the file does not define, or whose link names a step
// index at or beyond the step count.
void buildParameterBindings(Parser& parser, StepList& steps);

// Points every binding at the last function input that stands for it (same
// step, parameter name equal ignoring ASCII case), if any.  Call after the
// inputs are complete (after addArraySizeParameters), before instantiateStep.
void bindFunctionInputs(StepList& steps);

// Appends the step's pieces to the four texts, naming its variables in
// `names`.
void instantiateStep(UniqueNames& names, const StepEntry& step, unsigned stepIndex,
                     LookupTable* table, TemplateFunction* function, int indent,
                     const std::string& errorMacro, std::string& localDeclarations,
                     std::string& initCode, std::string& bodyCode, std::string& discardCode);

// Appends, for every parameter of the step that has no variable of its own
// (one passed a literal or fed by a link), its name with the text the step
// passes for it, so that array sizes and initial values naming it read that
// text instead of a name declared nowhere.  Call after instantiateStep.
void appendArgumentSubstitutions(const StepEntry& step, SubstitutionList& out);

// Indents a declaration and breaks it after commas to keep lines near 70 columns.
void wrapDeclaration(std::string& text, int indent);
// Indents every line of `text` by `n` spaces.
void indentCode(std::string& text, int n);

}  // namespace CCodeGenerator
