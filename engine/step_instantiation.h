// Binding the parameters of every step and writing one step's declarations,
// initialisation, call or inline body, and clean-up.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/step_list.h"
#include "model/lookup_table.h"
#include "model/template.h"
#include "model/template_function.h"
#include "model/unique_names.h"

namespace CCodeGenerator {

// Fills `bindings` and `function` of every step; E_FAIL for a step whose
// template function the file does not define, or whose link names a step
// index at or beyond the step count.
void buildParameterBindings(const Template& templateFile, StepList& stepList);

// Points every binding at the last function input that stands for it (same
// step, parameter name equal ignoring ASCII case), if any.  Call after the
// inputs are complete (after addArraySizeParameters), before instantiateStep.
void bindFunctionInputs(StepList& stepList);

// Lists and texts that instantiateStep fills anew for every step, kept from
// one step to the next by a caller that instantiates many, so that once they
// have grown a step takes no memory for them.
struct StepScratch {
  SubstitutionList variables;      // the step's names in its variables' place
  SubstitutionList withArguments;  // those, and the texts passed for the other parameters
  SubstitutionList inlineNames;    // the parameters and locals of an inline body
  std::string literal;
  std::string dimensions;
  // The texts that every step of one template function starts the same way:
  // how its call starts, and the start of each parameter's output local,
  // indented, up to its name.
  struct FunctionTexts {
    FunctionTexts(const TemplateFunction& function, const std::string& errorMacro,
                  size_t indentation);
    CallOpening callOpening;
    std::vector<std::string> outputLocalStarts;  // per parameter
  };
  // Of each function, for the error macro and indentation they were made for.
  std::unordered_map<const TemplateFunction*, FunctionTexts> functionTexts;
  std::string textsMacro;
  size_t textsIndentation = 0;
  const TemplateFunction* lastFunction = nullptr;  // the function of lastTexts
  const FunctionTexts* lastTexts = nullptr;

  // The literals of the real scalars written lately, by the bits of their
  // value: a task configures few distinct values, and the shortest text of
  // a real is costly to find.
  struct RealLiteral {
    uint64_t bits = 0;
    uint8_t size = 0;  // 0 for a slot that holds none
    char text[23];
  };
  std::array<RealLiteral, 64> realLiterals;
};

// Writes one step of the task: appends its locals to `localDeclarations`, its
// INIT code to `initCode`, its call wrapped in `errorMacro` (or, for an
// inline template, its body) to `bodyCode` and its DISCARD code to
// `discardCode`, naming its variables in `names`.  Declarations, INIT and
// DISCARD code are indented by `indent` spaces.  Call after
// buildParameterBindings, for each step in order.
void instantiateStep(UniqueNames& names, const StepEntry& step, unsigned stepIndex,
                     LookupTable* table, int indent, const std::string& errorMacro,
                     std::string& localDeclarations, std::string& initCode, std::string& bodyCode,
                     std::string& discardCode);
// The same, with the caller's scratch.
void instantiateStep(UniqueNames& names, const StepEntry& step, unsigned stepIndex,
                     LookupTable* table, int indent, const std::string& errorMacro,
                     std::string& localDeclarations, std::string& initCode, std::string& bodyCode,
                     std::string& discardCode, StepScratch& scratch);

// Appends, for every parameter of the step that has no variable of its own
// (one passed a literal or fed by a link), its name with the text the step
// passes for it, so that array sizes and initial values naming it read that
// text instead of a name declared nowhere.  Call after instantiateStep.
void appendArgumentSubstitutions(const StepEntry& step, SubstitutionList& out);

// Whether the directive's value names one of the step's parameters (by
// exact bytes): the step's substitutions replace those names alone, so a
// value that names none is written the same without them.
bool directiveNamesAParameter(const Directive* directive, const StepEntry& step);

// Indents a declaration and breaks it after commas to keep lines near 70 columns.
void wrapDeclaration(std::string& text, int indent);
// Indents every line of `text` by `n` spaces.
void indentCode(std::string& text, int n);
// Indents every line of out[start..] by `n` spaces, as indentCode does.
void indentCodeFrom(std::string& out, size_t start, int n);
// Indents by `width` spaces every line of out[textStart..] but its first,
// as indentCode does (a line feed at the very end starts no line), moving
// the text right in place.
void indentFollowingLines(std::string& out, size_t textStart, size_t width);

}  // namespace CCodeGenerator
