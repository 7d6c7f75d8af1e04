// What a task means against its template, decided before any text is
// written: what each parameter of each step is passed and which variable
// holds it, every name the generated function uses and who owns it, the
// generated function's parameters, and notes on what the task asks for that
// the generator ignores or cannot do, each at its place in the task.
//
// The plan is the one place of these rules: the write phase writes from it
// and decides nothing, and the program's task check reads its notes and
// names instead of working them out again.
#pragma once

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/task.h"
#include "model/large_buffers.h"

namespace CCodeGenerator {

class Parameter;
class Template;
class TemplateFunction;

inline constexpr uint32_t kNoIndex = UINT32_MAX;

// How a parameter gets what the step passes for it.
enum class Binding : uint8_t {
  kConfigured,     // a configured value: a scalar's literal, else a variable holding it
  kFunctionInput,  // a parameter of the generated function, passed as it is
  kFed,            // an input fed by a link: passed what the feeding parameter passes
  kSharesSource,   // an output fed by a link: writes into the feeding step's variable
  kFedSize,        // the size of an array fed by a link: the feeding array's size
  kOwnOutput,      // an output with a variable of its own
  kUnset,          // nothing gives it a value: a variable of its own that nothing sets
};

// The text a step passes for a parameter: the literal of a configured value,
// or a name, with '&' in front for a scalar output.
struct PlannedArgument {
  bool isLiteral = false;
  bool address = false;
  // '*' in front: the variable is the caller's pointer to the value passed.
  bool dereference = false;
  // The planned parameter whose configured value is the literal, or whose
  // variable is the name: the parameter itself, or one that feeds it.
  uint32_t of = kNoIndex;
};

// A task has one of these per parameter of every step: the fields are
// ordered by size so that none of them is padded.
struct PlannedParameter {
  const Parameter* parameter = nullptr;
  // The variable that holds the parameter's value in the generated function
  // (a step variable, a function input, or the feeding step's variable),
  // which INIT and DISCARD code and copies to outputs read; empty when the
  // step passes a literal or what feeds it.
  std::string_view variable;
  PlannedArgument argument;
  // The step's value for it, a position in Task::values; kNoIndex for none.
  // A value that a function input overrides is still the configured one.
  uint32_t value = kNoIndex;
  // Other planned parameters (positions in GenerationPlan::parameters): the
  // one of an earlier step that feeds it, its SIZE_PARAM parameter, and the
  // array that names it as SIZE_PARAM (the first that a link feeds, else the
  // last); kNoIndex for none.
  uint32_t source = kNoIndex;
  uint32_t size = kNoIndex;
  uint32_t array = kNoIndex;
  // The function input that stands for it (a position in
  // GenerationPlan::inputs), the last one that names it; kNoIndex for none.
  uint32_t input = kNoIndex;
  Binding binding = Binding::kUnset;
  // The variable is the caller's pointer to the value (a scalar output
  // bound to a function input, and what updates or reads it in place): the
  // value, which texts of the template name, is `*variable`.
  bool throughPointer = false;
  // It took a name for a variable of its own: `variable`, or, when a
  // function input then stands for it, the name in
  // GenerationPlan::replacedNames; the name is taken all the same.
  bool tookName = false;
};
static_assert(sizeof(void*) != 8 || sizeof(PlannedParameter) == 56);

struct PlannedStep {
  const TemplateFunction* function = nullptr;  // null when the template does not define it
  uint32_t firstParameter = 0;                 // in GenerationPlan::parameters
  uint32_t firstLocal = 0;                     // in GenerationPlan::localNames
};

// Who took a name of the generated function.
struct NameOwner {
  enum class Kind : uint8_t { kErrorVariable, kFunctionInput, kStepVariable, kInlineLocal, kOutput };
  Kind kind = Kind::kStepVariable;
  uint32_t step = 0;
  std::string_view subject;  // the function input, the inline template or the output
};

// A parameter of the generated function: one of the task's inputs or
// outputs, or a size entry added after one (AUTO_GEN_ARRAY_SIZE_PARAMS).
struct PlannedEntry {
  std::string_view name;           // as the task gives it, or "<name>Size"
  std::string_view parameterName;  // the step parameter it stands for
  uint32_t step = 0;
  uint32_t origin = 0;  // the task entry it is, or that it was added after
  bool addedForSize = false;
  // The planned parameter it stands for, kNoIndex when its step or
  // parameter does not exist.
  uint32_t parameter = kNoIndex;
  // Inputs: the first entry of its name, which the generated function
  // declares; later ones of the same name only read it.
  bool declares = false;
  // Outputs: the name in the generated function (the task's name, or the
  // first free name after it), and what the copy to it reads.
  std::string_view finalName;
  std::string_view copySource;
  // A size output (added for an output array) whose parameter is not an
  // OUT parameter: it is declared a pointer to the parameter's type, and the
  // copy writes what the step passes for the parameter.
  bool returnsArgument = false;
  // An array with an ARRAY_SIZE that names what is not declared before it
  // in the generated function's parameter list (a later input, a step's
  // variable): declared as the pointer C makes of it.
  bool declaredAsPointer = false;
  // Outputs renamed (finalName differs from name): the name equal to `name`
  // ignoring ASCII case that was taken first, and who took it.
  std::string_view takenName;
  NameOwner owner;
};

// Something the task asks for that the generator ignores, works around or
// cannot do, at its place in the task.
struct PlanNote {
  enum class Kind : uint8_t {
    // The step's template function is not defined by the template. (fatal)
    kUndefinedFunction,
    // A value or link naming no parameter of the step's function, and a
    // second value or link for one parameter: ignored.
    kValueNamesNoParameter,
    kSecondValue,
    kLinkNamesNoParameter,
    kSecondLink,
    // A link from a step that does not exist (fatal), from its own step or
    // from a later one (the parameter is treated as unlinked), or from a
    // parameter that the earlier step's function does not have (unlinked).
    kLinkFromNoStep,
    kLinkFromItself,
    kLinkFromLaterStep,
    kLinkFromNoParameter,
    // A function input or output naming a step that does not exist, or a
    // parameter its step's function does not have (fatal where the
    // generated function's parameters are assembled, or where the size
    // entries are added); a chain of SIZE_PARAM directives that names
    // itself (fatal).
    kEntryNamesNoStep,
    kEntryNamesNoParameter,
    kSizeParamLoop,
    // A parameter given both a value and a link (`index` the link, `first`
    // the value): the value counts, the link is ignored.
    kValueAndLink,
    // A function output standing for a parameter that is not OUT. (fatal)
    kOutputNotOut,
    // An output named like an earlier output, or like an input (`first`),
    // ignoring ASCII case: it is renamed.  Two inputs whose names differ in
    // case alone (`first` the earlier): two parameters.
    kOutputNamedLikeOutput,
    kOutputNamedLikeInput,
    kInputsDifferInCase,
    // A function input named exactly like the error variable, and an input
    // or output named like a macro that the template defines: the
    // generated function cannot declare them. (fatal)
    kInputNamedLikeErrorVariable,
    kEntryNamedLikeMacro,
    // An input or output named like a keyword of C or C++, which no
    // parameter can be, or like a template or utility function of the
    // template, which the parameter would hide. (fatal)
    kEntryNamedLikeKeyword,
    kEntryNamedLikeFunction,
    // The generated function's name is that of a template or utility
    // function or of a macro of the template. (fatal)
    kFunctionNameTaken,
  };
  Kind kind = Kind::kUndefinedFunction;
  uint32_t step = 0;
  // The value or link of the step (a position in the step's own run), or the
  // entry (a position in GenerationPlan::inputs or outputs).
  uint32_t index = 0;
  // For a second value or link: the one that counts.
  uint32_t first = 0;
  bool isOutput = false;  // for the entry notes

  bool isFatal() const {
    return kind == Kind::kUndefinedFunction || kind == Kind::kLinkFromNoStep ||
           kind == Kind::kEntryNamesNoStep || kind == Kind::kEntryNamesNoParameter ||
           kind == Kind::kSizeParamLoop || kind == Kind::kOutputNotOut ||
           kind == Kind::kInputNamedLikeErrorVariable || kind == Kind::kEntryNamedLikeMacro ||
           kind == Kind::kEntryNamedLikeKeyword || kind == Kind::kEntryNamedLikeFunction ||
           kind == Kind::kFunctionNameTaken;
  }
  // A note about the generated function's inputs or outputs or its name,
  // which come after every step's notes.
  bool isOfEntryOrName() const {
    return kind == Kind::kEntryNamesNoStep || kind == Kind::kEntryNamesNoParameter ||
           kind == Kind::kSizeParamLoop || kind == Kind::kOutputNotOut ||
           kind == Kind::kOutputNamedLikeOutput || kind == Kind::kOutputNamedLikeInput ||
           kind == Kind::kInputsDifferInCase || kind == Kind::kInputNamedLikeErrorVariable ||
           kind == Kind::kEntryNamedLikeMacro || kind == Kind::kEntryNamedLikeKeyword ||
           kind == Kind::kEntryNamedLikeFunction || kind == Kind::kFunctionNameTaken;
  }
};

class GenerationPlan {
 public:
  GenerationPlan() = default;
  GenerationPlan(const GenerationPlan&) = delete;
  GenerationPlan& operator=(const GenerationPlan&) = delete;
  GenerationPlan(GenerationPlan&&) = default;
  GenerationPlan& operator=(GenerationPlan&&) = default;

  std::vector<PlannedStep> steps;
  std::vector<PlannedParameter> parameters;
  std::vector<std::string_view> localNames;  // the inline templates' locals, step by step
  // The names that parameters took before a function input replaced them,
  // by planned parameter.
  std::unordered_map<uint32_t, std::string_view> replacedNames;
  std::vector<PlannedEntry> inputs;
  std::vector<PlannedEntry> outputs;
  // For each of the task's values, the planned parameter it names: the
  // first parameter of its step's function whose name equals the value's
  // ignoring ASCII case; kNoIndex when there is none.
  std::vector<uint32_t> valueTargets;
  // The same for the task's links.
  std::vector<uint32_t> linkTargets;
  std::vector<PlanNote> notes;  // in the order of the task
  // The first note that ends a run before any step is written (a position
  // in `notes`), kNoIndex for none: an entry note counts only where the
  // size entries are added.
  uint32_t failureBeforeWriting = kNoIndex;

  std::span<const PlannedParameter> parametersOf(uint32_t step) const;
  std::span<const std::string_view> localsOf(uint32_t step) const;
  // The index of the step's p-th parameter in `parameters`.
  uint32_t parameterIndex(uint32_t step, uint32_t p) const { return steps[step].firstParameter + p; }
  // The name a planned parameter took for a variable of its own, empty when
  // it took none.
  std::string_view ownName(uint32_t index) const;
  // The name an argument passes (for an argument that is no literal).
  std::string_view nameOf(const PlannedArgument& argument) const {
    return parameters[argument.of].variable;
  }

  // The error variable's name, reserved before anything else.
  std::string_view errorVariable;

 private:
  friend class GenerationPlanner;
  // The names the plan made, which its records view.
  std::unique_ptr<Arena> names_ = std::make_unique<Arena>();
};

// Plans `task` against `templateFile`, the template of its first step, for
// a generated function named `functionName` (no name: its name is not
// looked at).  It fails for nothing: what cannot be generated is a note.
// The plan views the task's names, the template's constructs and the
// function name, which must outlive it.
GenerationPlan planGeneration(const Template& templateFile, const Task& task,
                              std::string_view functionName = {});

}  // namespace CCodeGenerator
