#include "engine/generation.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/emitted_functions.h"
#include "engine/function_assembly.h"
#include "engine/generation_inputs.h"
#include "engine/generation_plan.h"
#include "engine/run_failures.h"
#include "engine/shared_constructs.h"
#include "engine/step_instantiation.h"
#include "frontend/error_manager.h"
#include "frontend/parse_template.h"
#include "model/c_identifier.h"
#include "model/large_buffers.h"
#include "model/lookup_table.h"
#include "model/run_failure.h"
#include "model/token_writer.h"

namespace CCodeGenerator {
namespace {

// Everything one run reads its template from.
struct TemplateFile {
  std::unique_ptr<LookupTable> table;
  CCodeGenErrorManager errors;
  std::unique_ptr<const Template> parsed;
};

std::string requiredDirective(const Template& templateFile, const char* key,
                              const std::string& templatePath) {
  const std::optional<std::string_view> value = templateFile.directiveValue(key);
  if (!value) {
    throw RunFailure(E_FAIL, "the template '" + templatePath + "' has no " + key +
                                 " directive, which generation needs");
  }
  return std::string(*value);
}

// The texts that every step adds to get their room ahead of the steps,
// doubling, in memory advised for huge pages: a step that adds more than the
// margin makes its text grow as any string does.
void growStepTexts(StepTexts& texts) {
  constexpr size_t kMargin = 4096;
  for (std::string* text :
       {&texts.localDeclarations, &texts.initCode, &texts.bodyCode, &texts.discardCode}) {
    if (text->capacity() - text->size() < kMargin)
      reserveLarge(*text, 2 * text->capacity() + kMargin);
  }
}

// The template's directives that every generated function is built with;
// the label is empty when the template has none (the source's composition
// fails then).
struct ErrorDirectives {
  std::string type;
  std::string varName;
  std::string macro;
  std::string label;
};

// Reads the lookup table beside the first step's template, if there is one,
// and parses the template, which every step is looked up in.
void readTemplate(const std::string& templatePath, TemplateFile& file) {
  const std::string tablePath = lookupTablePath(templatePath);
  if (!tablePath.empty()) {
    file.table = std::make_unique<LookupTable>();
    file.table->readFile(tablePath);
  }
  file.parsed = parseTemplate(templatePath, file.errors);
  if (file.parsed == nullptr)
    file.errors.throwIfErrors();
}

ErrorDirectives readErrorDirectives(const Template& templateFile, const std::string& templatePath) {
  return {requiredDirective(templateFile, DirectiveKey::kErrorType, templatePath),
          requiredDirective(templateFile, DirectiveKey::kErrorVarName, templatePath),
          requiredDirective(templateFile, DirectiveKey::kErrorMacro, templatePath),
          std::string(templateFile.directiveValue(DirectiveKey::kErrorLabel).value_or(""))};
}

// Appends what `write` appends to `text`, and, when `marks` is given, marks
// each of its lines with the template's line that `lines` gives for it.
template <typename Write, typename Lines>
void appendMarked(std::string& text, OriginMarks* marks, Write write, Lines lines) {
  const size_t start = text.size();
  write(text);
  if (marks != nullptr && text.size() > start)
    markWrittenLines(*marks, text, start, lines());
}

// The template's lines of a function's prototype, as it is written.
std::vector<int32_t> declarationLines(const Function& function) {
  return function.lines != nullptr ? writtenLines(function.declarationTokens, *function.lines)
                                   : std::vector<int32_t>{};
}

// The texts that come from the settings and the template alone: the
// preamble, the prologue, the start of the signature and the declaration of
// the error variable.
void startTexts(const Template& templateFile, const GenerationSettings& settings,
                const ErrorDirectives& error, GeneratedTexts& texts) {
  texts.filePreamble = settings.filePreamble;
  texts.taskName = settings.taskName;
  texts.errorVarName = error.varName;
  if (texts.origins == nullptr) {
    texts.prologue = templateFile.prologueText();
  } else {
    // Piece by piece, as prologueText() writes it, each with the line it
    // starts on.
    std::string piece;
    for (const auto& [first, end] : templateFile.prologuePieces()) {
      const TokenSpan tokens = templateFile.tokens().subspan(first, end - first);
      writeTokens(tokens, piece);
      const size_t start = texts.prologue.size();
      texts.prologue += piece;
      markWrittenLines(texts.origins->prologue, texts.prologue, start,
                       writtenLines(tokens, templateFile.lineTable()));
    }
  }
  texts.signature = error.type + " " + settings.functionName + "(";
  const std::string errorInit(templateFile.directiveValue(DirectiveKey::kErrorInit).value_or("0"));
  texts.steps.localDeclarations =
      "\t" + error.type + " " + error.varName + " = " + errorInit + ";\n";
}

// Writes every step in order.  Each template function is emitted with the
// first step that uses it; returns the functions the steps use, each once,
// in the order of first use, told apart by name.
std::vector<const TemplateFunction*> writeSteps(const StepWriting& writing,
                                                EmittedFunctions& emitted, StepScratch& scratch,
                                                GeneratedTexts& texts) {
  std::vector<const TemplateFunction*> usedTemplateFunctions;
  std::unordered_set<std::string_view> usedNames;
  std::unordered_set<const TemplateFunction*> seen;
  const TemplateFunction* lastSeen = nullptr;
  for (uint32_t index = 0; index < writing.plan.steps.size(); ++index) {
    const TemplateFunction* const function = writing.plan.steps[index].function;
    if (function != lastSeen && seen.insert(function).second) {
      if (usedNames.insert(function->getName()).second)
        usedTemplateFunctions.push_back(function);
      if (!function->isInline()) {
        GeneratedTexts::Origins* const origins = texts.origins.get();
        appendMarked(
            texts.templatePrototypes, origins ? &origins->templatePrototypes : nullptr,
            [&](std::string& text) { emitted.writeTemplatePrototype(*function, text); },
            [&] { return declarationLines(*function); });
        appendMarked(
            texts.templateDefinitions, origins ? &origins->templateDefinitions : nullptr,
            [&](std::string& text) { emitted.writeFunctionDefinition(*function, text); },
            [&] { return function->writtenLines(); });
      }
    }
    lastSeen = function;
    growStepTexts(texts.steps);
    instantiateStep(writing, index, texts.steps, scratch);
  }
  return usedTemplateFunctions;
}

// Whether something written in the generated function can jump to the
// error label: a call step, which the error macro wraps, or a copied inline
// body or a directive text written that names the label, the error macro, or
// a macro of the template whose definition names one of them or such a
// macro in turn.
bool reachesErrorLabel(const Template& templateFile,
                       const std::vector<const TemplateFunction*>& used,
                       const WrittenNames& written, const ErrorDirectives& error) {
  for (const TemplateFunction* function : used) {
    if (!function->isInline())
      return true;
  }
  std::unordered_set<std::string_view> reaching = {error.macro, error.label};
  for (bool grew = true; grew;) {
    grew = false;
    for (const MacroDefinition& macro : templateFile.macros()) {
      if (reaching.contains(macro.name))
        continue;
      for (uint32_t t = macro.rest.first; t < macro.rest.second; ++t) {
        const Token& token = templateFile.tokens()[t];
        if (token.kind == TokenKind::Identifier && reaching.contains(token.text.view())) {
          reaching.insert(macro.name);
          grew = true;
          break;
        }
      }
    }
  }
  const auto reaches = [&](std::string_view name) { return reaching.contains(name); };
  for (const TemplateFunction* function : used) {
    if (function->anyCopiedIdentifier(reaches))
      return true;
  }
  for (const Directive* directive : written.directives()) {
    if (directive->anyIdentifier(reaches))
      return true;
  }
  return false;
}

// The utility functions and the other constructs that the used template
// functions and the generated function reference, in the order of the
// template.
void writeSharedConstructs(const Template& templateFile,
                           const std::vector<const TemplateFunction*>& used,
                           const WrittenNames& written, EmittedFunctions& emitted,
                           GeneratedTexts& texts) {
  std::vector<const CodeConstruct*> sharedFunctions;
  std::vector<const CodeConstruct*> sharedConstructs;
  collectSharedConstructs(templateFile, used, written, sharedFunctions, sharedConstructs);
  sortBySourcePosition(sharedFunctions);
  sortBySourcePosition(sharedConstructs);
  for (const CodeConstruct* construct : sharedFunctions) {
    const auto& function = static_cast<const Function&>(*construct);
    GeneratedTexts::Origins* const origins = texts.origins.get();
    appendMarked(
        texts.utilityPrototypes, origins ? &origins->utilityPrototypes : nullptr,
        [&](std::string& text) { writeSharedFunctionPrototype(function, text); },
        [&] { return declarationLines(function); });
    appendMarked(
        texts.utilityDefinitions, origins ? &origins->utilityDefinitions : nullptr,
        [&](std::string& text) { emitted.writeFunctionDefinition(function, text); },
        [&] { return function.writtenLines(); });
  }
  for (const CodeConstruct* construct : sharedConstructs) {
    GeneratedTexts::Origins* const origins = texts.origins.get();
    appendMarked(
        texts.sharedConstructText, origins ? &origins->sharedConstructText : nullptr,
        [&](std::string& text) { writeSharedConstruct(*construct, text); },
        [&] { return construct->writtenLines(); });
  }
}

void noteWrittenFiles(const WrittenOutcome& outcome, const GenerationSettings& settings,
                      GenerationResult& result) {
  result.writtenFiles = {settings.sourcePath, settings.headerPath};
  if (outcome.sourceUnchanged)
    result.unchangedFiles.push_back(settings.sourcePath);
  if (outcome.headerUnchanged)
    result.unchangedFiles.push_back(settings.headerPath);
}

void run(const Task& task, const GenerationSettings& settings, TemplateFile& file,
         GenerationResult& result) {
  if (task.steps.empty())
    return;
  // The name is written into both files as it is: nothing but a name.
  if (const std::string problem = functionNameProblem(settings.functionName); !problem.empty())
    throw RunFailure(E_FAIL, "the function name " + quoted(settings.functionName) + " " + problem);
  const std::string& templatePath = task.templatePathOf(task.steps[0]);
  readTemplate(templatePath, file);
  const Template& templateFile = *file.parsed;
  const ErrorDirectives error = readErrorDirectives(templateFile, templatePath);
  GeneratedTexts texts;
  if (settings.sourceMap || !settings.lineMarkersName.empty()) {
    texts.origins = std::make_unique<GeneratedTexts::Origins>();
    texts.steps.origins = std::make_unique<StepTexts::Origins>();
  }
  startTexts(templateFile, settings, error, texts);

  const GenerationPlan plan = planGeneration(templateFile, task, settings.functionName);
  if (plan.failureBeforeWriting != kNoIndex)
    failRun(planFailureCause(templateFile, plan, task, plan.notes[plan.failureBeforeWriting],
                             settings.functionName));

  const StepWriting writing{plan, task, file.table.get(), error.macro};
  EmittedFunctions emitted;
  StepScratch scratch;
  const std::vector<const TemplateFunction*> used = writeSteps(writing, emitted, scratch, texts);
  assembleFunction(writing, scratch, texts.signature, texts.headerPrototype, texts.copyOutCode);
  texts.writesErrorLabel = reachesErrorLabel(templateFile, used, scratch.written, error);
  writeSharedConstructs(templateFile, used, scratch.written, emitted, texts);

  std::string headerText;
  composeHeaderText(templateFile, texts, headerText);
  if (settings.receiver == nullptr && texts.origins == nullptr) {
    // Files without markers or a map: the texts are written where they
    // are, without a composed copy of the source.
    std::deque<std::string> own;
    std::vector<std::string_view> pieces;
    for (const SourcePiece& piece : sourcePieces(templateFile, texts, own))
      pieces.push_back(piece.text);
    OutputRules rules;
    rules.replaceAnyFile = settings.replaceAnyFile;
    rules.inputs = generationInputs(&templateFile, templatePath);
    noteWrittenFiles(writeFiles(pieces, headerText, settings.sourcePath, settings.headerPath,
                                settings.lineEnding, rules),
                     settings, result);
    return;
  }
  std::string sourceText;
  SourceMap map;
  composeSourceText(templateFile, texts, sourceText, texts.origins != nullptr ? &map : nullptr);
  if (!settings.lineMarkersName.empty()) {
    SourceMap marked;
    sourceText = withLineMarkers(sourceText, map, templatePath, settings.lineMarkersName, marked);
    map = std::move(marked);
  }
  OutputRules rules;
  rules.replaceAnyFile = settings.replaceAnyFile;
  if (settings.receiver == nullptr)
    rules.inputs = generationInputs(&templateFile, templatePath);
  const WrittenOutcome outcome =
      writeOutput(settings.receiver, sourceText, headerText, settings.sourcePath,
                  settings.headerPath, settings.lineEnding, rules);
  if (settings.sourceMap) {
    if (settings.receiver != nullptr)
      settings.receiver->receiveSourceMap(map);
    result.sourceMap = std::move(map);
  }
  if (settings.receiver == nullptr)
    noteWrittenFiles(outcome, settings, result);
}

}  // namespace

GenerationResult generate(const Task& task, const GenerationSettings& settings) {
  GenerationResult result;
  TemplateFile file;
  try {
    run(task, settings, file, result);
  } catch (const RunFailure& failure) {
    result.status = failure.status;
    result.cause = failure.cause;
  } catch (const CCodeGenException& error) {
    // The template's own report, not cut to the exception's buffer; that of
    // a file that could not be read as the exception carries it.
    result.status = E_FAIL;
    result.templateError = true;
    result.templateErrorText = error.what();
    result.cause =
        file.errors.fileUnreadable() ? std::string(error.what()) : file.errors.buildReport();
  }
  return result;
}

}  // namespace CCodeGenerator
