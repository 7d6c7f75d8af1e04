#include "engine/generation_driver.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/emitted_functions.h"
#include "engine/function_assembly.h"
#include "engine/output_files.h"
#include "engine/run_context.h"
#include "engine/run_failures.h"
#include "engine/shared_constructs.h"
#include "engine/step_instantiation.h"
#include "frontend/parse_template.h"
#include "model/large_buffers.h"
#include "model/lookup_table.h"
#include "model/status_exception.h"
#include "plugin/generation_options.h"
#include "plugin/request_conversion.h"

namespace CCodeGenerator {
namespace {

// Everything one run owns; the destructor is the run's clean-up, so it
// happens on every way out.
struct GenerationRun {
  GenerationRun() = default;
  GenerationRun(const GenerationRun&) = delete;
  GenerationRun& operator=(const GenerationRun&) = delete;
  ~GenerationRun() {
    freeStepList(stepList);
    table.reset();
    if (options.codeTarget != nullptr)
      options.codeTarget->Release();
  }

  RunContext context;
  StepList* stepList = nullptr;
  std::unique_ptr<LookupTable> table;
  CCodeGenErrorManager templateErrors;
  std::unique_ptr<const Template> templateFile;
  GenerationOptions options;
};

std::string requiredDirective(const Template& templateFile, const char* key,
                              const std::string& templatePath) {
  const std::optional<std::string_view> value = templateFile.directiveValue(key);
  if (!value) {
    throw StatusException(E_FAIL, "the template '" + templatePath + "' has no " + key +
                                      " directive, which generation needs");
  }
  return std::string(*value);
}

LineEnding requestedLineEnding(IUnknown* options) {
  ComPtr<IOrvekHostExtensions> extensions;
  if (options->QueryInterface(IID_IOrvekHostExtensions, extensions.put()) == S_OK && extensions &&
      extensions->UseBareLineFeeds() == S_OK) {
    return LineEnding::Lf;
  }
  return LineEnding::CrLf;
}

void reportFailureCause(IUnknown* options, const std::string& cause) {
  if (options == nullptr || cause.empty())
    return;
  ComPtr<IOrvekHostExtensions> extensions;
  if (options->QueryInterface(IID_IOrvekHostExtensions, extensions.put()) == S_OK && extensions) {
    extensions->ReportFailureCause(cause.c_str());
  }
}

// The texts that every step adds to get their room ahead of the steps,
// doubling, in memory advised for huge pages: a step that adds more than the
// margin makes its text grow as any string does.
void growStepTexts(GeneratedTexts& texts) {
  constexpr size_t kMargin = 4096;
  for (std::string* text :
       {&texts.localDeclarations, &texts.initCode, &texts.bodyCode, &texts.discardCode}) {
    if (text->capacity() - text->size() < kMargin)
      reserveLarge(*text, 2 * text->capacity() + kMargin);
  }
}

// About as many names as the steps will take: one for each output, array
// and time stamp, and each local of an inline template, and one for each
// output of the generated function; the registries get their room at once.
void reserveNameRoom(const StepList& stepList, UniqueNames& names) {
  size_t expected = stepList.outputs.size();
  const TemplateFunction* last = nullptr;
  size_t perStep = 0;
  for (const StepEntry& step : stepList.steps) {
    if (step.function != last && step.function != nullptr) {
      last = step.function;
      perStep = last->localVarDecls.size();
      for (const Parameter* parameter : last->parameters) {
        perStep += parameter->isOutput() || parameter->isArray() || parameter->isTimeStamp();
      }
    }
    expected += perStep;
  }
  names.reserveRoom(expected, expected);
}

// The template's directives that every generated function is built with.
struct ErrorDirectives {
  std::string type;
  std::string varName;
  std::string macro;
};

// Reads the lookup table beside the first step's template, if there is one,
// and parses the template, which every step is looked up in.
void readTemplate(const std::string& templatePath, GenerationRun& run) {
  const std::string tablePath = lookupTablePath(templatePath);
  if (!tablePath.empty()) {
    run.table = std::make_unique<LookupTable>();
    run.table->readFile(tablePath);
  }
  run.templateFile = parseTemplate(templatePath, run.templateErrors);
  if (run.templateFile == nullptr)
    run.templateErrors.throwIfErrors();
}

ErrorDirectives readErrorDirectives(const Template& templateFile, const std::string& templatePath) {
  return {requiredDirective(templateFile, DirectiveKey::kErrorType, templatePath),
          requiredDirective(templateFile, DirectiveKey::kErrorVarName, templatePath),
          requiredDirective(templateFile, DirectiveKey::kErrorMacro, templatePath)};
}

// The texts that come from the options and the template alone: the
// preamble, the prologue, the start of the signature and the declaration of
// the error variable.
void startPieces(const GenerationRun& run, const ErrorDirectives& error, GeneratedTexts& texts) {
  texts.filePreamble = run.options.filePreamble;
  texts.taskName = run.options.taskName;
  texts.errorVarName = error.varName;
  texts.prologue = run.templateFile->prologueText();
  texts.signature = error.type + " " + run.options.functionName + "(";
  const std::string errorInit(
      run.templateFile->directiveValue(DirectiveKey::kErrorInit).value_or("0"));
  texts.localDeclarations = "\t" + error.type + " " + error.varName + " = " + errorInit + ";\n";
}

// Binds every step's parameters, adds the size parameters of the generated
// function when the template asks for them, and points the bindings at the
// function inputs that stand for them.
void bindParameters(const Template& templateFile, StepList& stepList) {
  buildParameterBindings(templateFile, stepList);
  if (templateFile.directive(DirectiveKey::kAutoGenArraySizeParams) != nullptr) {
    addArraySizeParameters(stepList);
  }
  bindFunctionInputs(stepList);
}

// The error variable and the function's inputs are names of the generated
// function too: step variables and outputs must not take them.
void reserveFunctionNames(const StepList& stepList, const std::string& errorVarName,
                          UniqueNames& names) {
  names.reserveName(errorVarName);
  for (const FunctionBinding& input : stepList.inputs)
    names.reserveName(input.functionParameterName);
  reserveNameRoom(stepList, names);
}

// Instantiates every step in order.  Each template function is emitted with
// the first step that uses it; returns the functions the steps use, each
// once, in the order of first use, told apart by name.
std::vector<const TemplateFunction*> instantiateSteps(GenerationRun& run,
                                                      const std::string& errorMacro,
                                                      GeneratedTexts& texts) {
  const StepList& stepList = *run.stepList;
  std::vector<const TemplateFunction*> usedTemplateFunctions;
  std::unordered_set<std::string_view> usedNames;
  std::unordered_set<const TemplateFunction*> seen;
  const TemplateFunction* lastSeen = nullptr;
  StepScratch scratch;
  for (unsigned index = 0; index < stepList.steps.size(); ++index) {
    const StepEntry& step = stepList.steps[index];
    const TemplateFunction* const function = step.function;
    if (function != lastSeen && seen.insert(function).second) {
      if (usedNames.insert(function->getName()).second)
        usedTemplateFunctions.push_back(function);
      if (!function->isInline()) {
        run.context.emitted.writeTemplatePrototype(*function, texts.templatePrototypes);
        run.context.emitted.writeFunctionDefinition(*function, texts.templateDefinitions);
      }
    }
    lastSeen = function;
    growStepTexts(texts);
    instantiateStep(run.context.names, step, index, run.table.get(), 4, errorMacro,
                    texts.localDeclarations, texts.initCode, texts.bodyCode, texts.discardCode,
                    scratch);
  }
  return usedTemplateFunctions;
}

// The utility functions and the other constructs that the used template
// functions reference, in the order of the template.
void writeSharedConstructs(const Template& templateFile,
                           const std::vector<const TemplateFunction*>& used,
                           EmittedFunctions& emitted, GeneratedTexts& texts) {
  std::vector<const CodeConstruct*> sharedFunctions;
  std::vector<const CodeConstruct*> sharedConstructs;
  collectSharedConstructs(templateFile, used, sharedFunctions, sharedConstructs);
  sortBySourcePosition(sharedFunctions);
  sortBySourcePosition(sharedConstructs);
  for (const CodeConstruct* construct : sharedFunctions) {
    const auto& function = static_cast<const Function&>(*construct);
    writeSharedFunctionPrototype(function, texts.utilityPrototypes);
    emitted.writeFunctionDefinition(function, texts.utilityDefinitions);
  }
  for (const CodeConstruct* construct : sharedConstructs) {
    writeSharedConstruct(*construct, texts.sharedConstructText);
  }
}

// Composes the source and header texts and hands them to the code target
// or writes them to their files.
void writeTexts(GenerationRun& run, const GeneratedTexts& texts, IUnknown* options) {
  std::string sourceText;
  std::string headerText;
  composeSourceText(*run.templateFile, texts, sourceText);
  composeHeaderText(*run.templateFile, texts, headerText);
  writeOutput(run.options.codeTarget, sourceText, headerText, run.options.sourcePath,
              run.options.headerPath, requestedLineEnding(options));
}

void runGeneration(const CodeGenRequest* request, IUnknown* options, GenerationRun& run) {
  resolveOptions(options, run.options);  // fails for a null options object
  if (request == nullptr)
    throw StatusException(E_FAIL, "the host passed no generation request");
  run.stepList = convertRequest(request);
  if (run.stepList->steps.empty())
    return;

  const std::string templatePath(std::string_view(run.stepList->steps[0].templatePath));
  readTemplate(templatePath, run);
  const Template& templateFile = *run.templateFile;
  const ErrorDirectives error = readErrorDirectives(templateFile, templatePath);
  GeneratedTexts texts;
  startPieces(run, error, texts);

  bindParameters(templateFile, *run.stepList);
  reserveFunctionNames(*run.stepList, error.varName, run.context.names);
  const std::vector<const TemplateFunction*> used = instantiateSteps(run, error.macro, texts);
  writeSharedConstructs(templateFile, used, run.context.emitted, texts);
  assembleFunction(run.context.names, *run.stepList, 4, texts.signature, texts.headerPrototype,
                   texts.copyOutCode);
  writeTexts(run, texts, options);
}

}  // namespace

HRESULT generateCode(const CodeGenRequest* request, IUnknown* options) {
  std::string cause;
  try {
    GenerationRun run;
    try {
      runGeneration(request, options, run);
    } catch (const CCodeGenException& error) {
      // The template's own report, not cut to the exception's buffer; that of
      // a file that could not be read as the exception carries it.
      cause = run.templateErrors.fileUnreadable() ? std::string(error.what())
                                                  : run.templateErrors.buildReport();
      throw;
    }
  } catch (const StatusException& failure) {
    if (FAILED(failure.status))
      reportFailureCause(options, failure.cause);
    return failure.status;
  } catch (const CCodeGenException&) {
    reportFailureCause(options, cause);
    throw;
  }
  return S_OK;
}

}  // namespace CCodeGenerator
