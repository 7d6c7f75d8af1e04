#include "engine/output_files.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "engine/file_replacement.h"
#include "model/large_buffers.h"
#include "model/sanitize_identifier.h"
#include "model/run_failure.h"

namespace CCodeGenerator {
namespace {

void appendOptionalValue(const Template& templateFile, const char* key, std::string& text) {
  if (const std::optional<std::string_view> value = templateFile.directiveValue(key))
    text += *value;
}

void appendPreambleAndBanner(const std::string& filePreamble, std::string& text) {
  if (!filePreamble.empty())
    text += filePreamble + "\n";
  text += generatedFileBanner();
}

// The bytes as they go to disk with CR LF for every line feed.
std::string withCrLf(const std::string& text) {
  std::string bytes;
  reserveLarge(bytes, text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n')
      bytes += '\r';
    bytes += c;
  }
  return bytes;
}

[[noreturn]] void failToWrite(const char* what, const std::string& path, int error) {
  throw RunFailure(E_ACCESSDENIED, std::string("cannot write the ") + what + " '" + path +
                                            "': " + std::strerror(error));
}

// Replaces the file with `text`, never leaving it half written;
// E_ACCESSDENIED when it cannot be written.  True when the file already
// held the text.
bool writeFile(const char* what, const std::string& path, const std::string& text,
               LineEnding lineEnding) {
  bool unchanged = false;
  const int error = lineEnding == LineEnding::Lf
                        ? replaceFileContents(path, text, &unchanged)
                        : replaceFileContents(path, withCrLf(text), &unchanged);
  if (error != 0)
    failToWrite(what, path, error);
  return unchanged;
}

}  // namespace

const std::string& generatedFileBanner() {
  static const std::string banner =
      "//" + std::string(74, '*') + "\n" +
      "//* WARNING: This file was automatically generated.  Any changes you make  *\n"
      "//*          to this file will be lost if you generate the file again.     *\n" +
      "//" + std::string(74, '*') + "\n";
  return banner;
}

std::string includeGuard(const std::string& taskName) {
  std::string guard = taskName;
  sanitizeIdentifier(guard);
  // Only ASCII letters change case; bytes of other characters stay as they are.
  for (char& c : guard) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return guard + "_INCLUDE";
}

void composeSourceText(const Template& templateFile, const GeneratedTexts& texts,
                       std::string& sourceText, SourceMap* map) {
  // Built aside, so that a missing error label leaves the caller's text alone;
  // the texts that grow with the task are copied once.
  std::string text;
  reserveLarge(text, texts.prologue.size() + texts.sharedConstructText.size() +
                         texts.utilityPrototypes.size() + texts.templatePrototypes.size() +
                         texts.signature.size() + texts.steps.localDeclarations.size() +
                         texts.steps.initCode.size() + texts.steps.bodyCode.size() +
                         texts.copyOutCode.size() + texts.steps.discardCode.size() +
                         texts.templateDefinitions.size() + texts.utilityDefinitions.size() +
                         texts.filePreamble.size() + 1024);
  MarkedText marked(text);
  const GeneratedTexts::Origins* origins = texts.origins.get();
  const StepTexts::Origins* stepOrigins = texts.steps.origins.get();
  const auto of = [](const auto* all, auto member) -> const OriginMarks* {
    return all != nullptr ? &(all->*member) : nullptr;
  };
  std::string own;
  appendPreambleAndBanner(texts.filePreamble, own);
  marked.append(own);
  marked.append(texts.prologue, of(origins, &GeneratedTexts::Origins::prologue));
  marked.append(texts.sharedConstructText,
                of(origins, &GeneratedTexts::Origins::sharedConstructText));
  marked.append(texts.utilityPrototypes, of(origins, &GeneratedTexts::Origins::utilityPrototypes));
  marked.append(texts.templatePrototypes,
                of(origins, &GeneratedTexts::Origins::templatePrototypes));
  own = "\n";
  appendOptionalValue(templateFile, DirectiveKey::kBeforeGeneratedFunctionComment, own);
  own += texts.signature;
  marked.append(own);
  // Each non-empty block ends with an empty line.
  if (!texts.steps.localDeclarations.empty()) {
    marked.append(texts.steps.localDeclarations,
                  of(stepOrigins, &StepTexts::Origins::localDeclarations));
    marked.append("\n");
  }
  if (!texts.steps.initCode.empty()) {
    marked.append(texts.steps.initCode, of(stepOrigins, &StepTexts::Origins::initCode));
    marked.append("\n");
  }
  marked.append(texts.steps.bodyCode, of(stepOrigins, &StepTexts::Origins::bodyCode));
  if (!texts.copyOutCode.empty()) {
    marked.append(texts.copyOutCode, nullptr);
    marked.append("\n");
  }
  const std::optional<std::string_view> errorLabel =
      templateFile.directiveValue(DirectiveKey::kErrorLabel);
  if (!errorLabel) {
    throw RunFailure(E_FAIL, std::string("the template has no ") + DirectiveKey::kErrorLabel +
                                 " directive, which generation needs");
  }
  if (texts.writesErrorLabel) {
    marked.append(*errorLabel);
    marked.append(":\n");
  }
  marked.append(texts.steps.discardCode, of(stepOrigins, &StepTexts::Origins::discardCode));
  own = "\treturn " + texts.errorVarName + ";\n}\n\n";
  appendOptionalValue(templateFile, DirectiveKey::kAfterGeneratedFunctionComment, own);
  marked.append(own);
  marked.append(texts.templateDefinitions,
                of(origins, &GeneratedTexts::Origins::templateDefinitions));
  marked.append(texts.utilityDefinitions, of(origins, &GeneratedTexts::Origins::utilityDefinitions));
  if (map != nullptr)
    *map = marked.map();
  if (sourceText.empty()) {
    sourceText = std::move(text);
  } else {
    sourceText += text;
  }
}

void composeHeaderText(const Template& templateFile, const GeneratedTexts& texts, std::string& headerText) {
  const std::string guard = includeGuard(texts.taskName);
  std::string text;
  appendPreambleAndBanner(texts.filePreamble, text);
  text += "#ifndef " + guard + "\n#define " + guard + "\n";
  appendOptionalValue(templateFile, DirectiveKey::kAddToIncludeBefore, text);
  text += "\n";
  text += "#ifdef __cplusplus\n\textern \"C\" {\n#endif\n";
  text += "\n";
  appendOptionalValue(templateFile, DirectiveKey::kHeaderFileComment, text);
  text += texts.headerPrototype;
  text += "\n";
  appendOptionalValue(templateFile, DirectiveKey::kAddToIncludeAfter, text);
  text += "#ifdef __cplusplus\n\t}\n#endif\n";
  text += "\n";
  text += "#endif // ifndef " + guard + "\n";
  if (headerText.empty()) {
    headerText = std::move(text);
  } else {
    headerText += text;
  }
}

WrittenOutcome writeOutput(TextReceiver* receiver, const std::string& sourceText,
                           const std::string& headerText, const std::string& sourcePath,
                           const std::string& headerPath, LineEnding lineEnding) {
  WrittenOutcome outcome;
  if (receiver != nullptr) {
    receiver->receiveSource(sourceText);
    receiver->receiveHeader(headerText);
    return outcome;
  }
  outcome.sourceUnchanged = writeFile("source file", sourcePath, sourceText, lineEnding);
  outcome.headerUnchanged = writeFile("header file", headerPath, headerText, lineEnding);
  return outcome;
}

}  // namespace CCodeGenerator
