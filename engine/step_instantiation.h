// Writing one step of a plan: its declarations, initialisation, call or
// inline body, and clean-up.  Every name and every choice of what a
// parameter is passed comes from the plan; this only writes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/configured_values.h"
#include "engine/generation_plan.h"
#include "engine/output_files.h"
#include "engine/shared_constructs.h"
#include "engine/task.h"
#include "model/identifier_substitution.h"
#include "model/lookup_table.h"
#include "model/template_function.h"

namespace CCodeGenerator {

// Step declarations, INIT and DISCARD code are indented by this many spaces.
inline constexpr size_t kStepIndentation = 4;

// Lists and texts that are made anew for every step, kept from one step to
// the next, so that once they have grown a step takes no memory for them.
struct StepScratch {
  std::vector<std::string> arguments;  // what the step passes, per parameter
  SubstitutionList variables;          // the step's names in its variables' place
  SubstitutionList withArguments;      // those, and the texts passed for the other parameters
  SubstitutionList inlineNames;        // the parameters and locals of an inline body
  std::string literal;
  std::string dimensions;
  // The texts that every step of one template function starts the same way:
  // how its call starts, and the start of each parameter's output local,
  // indented, up to its name.
  struct FunctionTexts {
    FunctionTexts(const TemplateFunction& function, const std::string& errorMacro);
    CallOpening callOpening;
    std::vector<std::string> outputLocalStarts;  // per parameter
  };
  // Of each function, for the error macro they were made for.
  std::unordered_map<const TemplateFunction*, FunctionTexts> functionTexts;
  std::string textsMacro;
  const TemplateFunction* lastFunction = nullptr;  // the function of lastTexts
  const FunctionTexts* lastTexts = nullptr;

  RealLiteralCache realLiterals;
  // What the run wrote so far, for the constructs it needs.
  WrittenNames written;
};

// What writing a plan reads besides the plan: the task it was made for, the
// template's lookup table (null when it has none) and error macro.
struct StepWriting {
  const GenerationPlan& plan;
  const Task& task;
  const LookupTable* table;
  const std::string& errorMacro;
};

// Writes step `stepIndex` of the plan: appends its locals, its INIT code,
// its call wrapped in the error macro (or, for an inline template, its
// body) and its DISCARD code to `out`.  Steps are written in order.  Fails
// the run for a value that cannot be written.
void instantiateStep(const StepWriting& writing, uint32_t stepIndex, StepTexts& out,
                     StepScratch& scratch);

// Appends the text that the step passes for the planned parameter `index`.
void appendPlannedArgument(const StepWriting& writing, uint32_t index, StepScratch& scratch,
                           std::string& out);

// Appends the substitutions that array sizes and initial values read: the
// step's names in its variables' place, then, for every parameter without a
// variable of its own (one passed a literal or fed by a link), its name with
// the text the step passes for it, so that they read that text instead of a
// name declared nowhere.
void appendStepSubstitutions(const StepWriting& writing, uint32_t stepIndex, StepScratch& scratch,
                             SubstitutionList& out);

// Whether the directive's value names one of the step's parameters (by
// exact bytes): the step's substitutions replace those names alone, so a
// value that names none is written the same without them.
bool directiveNamesAParameter(const Directive* directive, const GenerationPlan& plan,
                              uint32_t stepIndex);

// Indents by `width` spaces every line of out[textStart..] but its first
// (a line feed at the very end starts no line), moving the text right in
// place.
void indentFollowingLines(std::string& out, size_t textStart, size_t width);

}  // namespace CCodeGenerator
