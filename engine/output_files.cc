#include "engine/output_files.h"

#include <deque>

#include <optional>
#include <string_view>

#include "engine/file_replacement.h"
#include "model/large_buffers.h"
#include "model/run_failure.h"
#include "model/sanitize_identifier.h"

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
void appendWithCrLf(std::string_view text, std::string& bytes) {
  for (const char c : text) {
    if (c == '\n')
      bytes += '\r';
    bytes += c;
  }
}

std::string withCrLf(std::string_view text) {
  std::string bytes;
  reserveLarge(bytes, text.size() + text.size() / 16);
  appendWithCrLf(text, bytes);
  return bytes;
}

[[noreturn]] void failToWrite(const char* what, const std::string& path,
                              const std::string& reason) {
  throw RunFailure(E_ACCESSDENIED,
                   std::string("cannot write the ") + what + " '" + path + "': " + reason);
}

}  // namespace

const std::string& generatedFileBanner() {
  // Built on the first call and kept from then on, so the returned reference stays valid for
  // callers.
  static const std::string banner =
      "//" + std::string(74, '*') + "\n" +
      "//* WARNING: This file was automatically generated.  Any changes you make  *\n"
      "//*          to this file will be lost if you generate the file again.     *\n" +
      "//" + std::string(74, '*') + "\n";
  return banner;
}

std::string notGeneratedReason(std::string_view head) {
  static const std::string bannerWithCrLf = withCrLf(generatedFileBanner());
  if (head.empty() || head.find(generatedFileBanner()) != std::string_view::npos ||
      head.find(bannerWithCrLf) != std::string_view::npos)
    return "";
  return "it exists and lacks the banner of a generated file, so the generator did not write "
         "it; it is left as it was";
}

std::string includeGuard(const std::string& taskName) {
  std::string guard = taskName;
  // Sanitising comes before the change of case, so "3D scan" becomes _3DSCAN_INCLUDE. Names that
  // differ only in case share a guard.
  sanitizeIdentifier(guard);
  // Only ASCII letters change case; bytes of other characters stay as they are.
  for (char& c : guard) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return guard + "_INCLUDE";
}

std::vector<SourcePiece> sourcePieces(const Template& templateFile, const GeneratedTexts& texts,
                                      std::deque<std::string>& own) {
  std::vector<SourcePiece> pieces;
  pieces.reserve(24);
  const GeneratedTexts::Origins* origins = texts.origins.get();
  const StepTexts::Origins* stepOrigins = texts.steps.origins.get();
  const auto of = [](const auto* all, auto member) -> const OriginMarks* {
    return all != nullptr ? &(all->*member) : nullptr;
  };
  const auto generated = [&pieces](const std::string& text, const OriginMarks* marks) {
    pieces.push_back({text, marks});
  };
  // The generator's own text, kept in `own` (a deque: its texts stay where they are).
  const auto ownText = [&pieces, &own](std::string text) {
    pieces.push_back({own.emplace_back(std::move(text)), nullptr});
  };
  std::string banner;
  appendPreambleAndBanner(texts.filePreamble, banner);
  ownText(std::move(banner));
  generated(texts.prologue, of(origins, &GeneratedTexts::Origins::prologue));
  generated(texts.sharedConstructText, of(origins, &GeneratedTexts::Origins::sharedConstructText));
  generated(texts.utilityPrototypes, of(origins, &GeneratedTexts::Origins::utilityPrototypes));
  generated(texts.templatePrototypes, of(origins, &GeneratedTexts::Origins::templatePrototypes));
  std::string signature = "\n";
  appendOptionalValue(templateFile, DirectiveKey::kBeforeGeneratedFunctionComment, signature);
  signature += texts.signature;
  ownText(std::move(signature));
  // Each non-empty block ends with an empty line.
  if (!texts.steps.localDeclarations.empty()) {
    generated(texts.steps.localDeclarations,
              of(stepOrigins, &StepTexts::Origins::localDeclarations));
    ownText("\n");
  }
  if (!texts.steps.initCode.empty()) {
    generated(texts.steps.initCode, of(stepOrigins, &StepTexts::Origins::initCode));
    ownText("\n");
  }
  generated(texts.steps.bodyCode, of(stepOrigins, &StepTexts::Origins::bodyCode));
  if (!texts.copyOutCode.empty()) {
    generated(texts.copyOutCode, nullptr);
    ownText("\n");
  }
  const std::optional<std::string_view> errorLabel =
      templateFile.directiveValue(DirectiveKey::kErrorLabel);
  if (!errorLabel) {
    throw RunFailure(E_FAIL, std::string("the template has no ") + DirectiveKey::kErrorLabel +
                                 " directive, which generation needs");
  }
  if (texts.writesErrorLabel)
    ownText(std::string(*errorLabel) + ":\n");
  generated(texts.steps.discardCode, of(stepOrigins, &StepTexts::Origins::discardCode));
  std::string end = "\treturn " + texts.errorVarName + ";\n}\n\n";
  appendOptionalValue(templateFile, DirectiveKey::kAfterGeneratedFunctionComment, end);
  ownText(std::move(end));
  generated(texts.templateDefinitions, of(origins, &GeneratedTexts::Origins::templateDefinitions));
  generated(texts.utilityDefinitions, of(origins, &GeneratedTexts::Origins::utilityDefinitions));
  return pieces;
}

void composeSourceText(const Template& templateFile, const GeneratedTexts& texts,
                       std::string& sourceText, SourceMap* map) {
  // Built aside, so that a missing error label leaves the caller's text alone;
  // the texts that grow with the task are copied once.
  std::deque<std::string> own;
  const std::vector<SourcePiece> pieces = sourcePieces(templateFile, texts, own);
  size_t size = 0;
  for (const SourcePiece& piece : pieces)
    size += piece.text.size();
  std::string text;
  reserveToFill(text, size);
  MarkedText marked(text);
  for (const SourcePiece& piece : pieces)
    marked.append(piece.text, piece.marks);
  if (map != nullptr)
    *map = marked.map();
  if (sourceText.empty()) {
    sourceText = std::move(text);
  } else {
    sourceText += text;
  }
}

void composeHeaderText(const Template& templateFile, const GeneratedTexts& texts,
                       std::string& headerText) {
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
                           const std::string& headerPath, LineEnding lineEnding,
                           const OutputRules& rules) {
  if (receiver != nullptr) {
    receiver->receiveSource(sourceText);
    receiver->receiveHeader(headerText);
    return {};
  }
  return writeFiles({sourceText}, headerText, sourcePath, headerPath, lineEnding, rules);
}

WrittenOutcome writeFiles(const std::vector<std::string_view>& sourcePieces,
                          std::string_view headerText, const std::string& sourcePath,
                          const std::string& headerPath, LineEnding lineEnding,
                          const OutputRules& rules) {
  // Only CR LF makes new texts; bare line feeds write the pieces themselves.
  const bool bare = lineEnding == LineEnding::Lf;
  std::string sourceCrLf;
  std::string headerCrLf;
  if (!bare) {
    size_t size = 0;
    for (const std::string_view piece : sourcePieces)
      size += piece.size();
    reserveLarge(sourceCrLf, size + size / 16);
    for (const std::string_view piece : sourcePieces)
      appendWithCrLf(piece, sourceCrLf);
    headerCrLf = withCrLf(headerText);
  }
  const std::vector<FileReplacement> files = {
      bare ? FileReplacement(sourcePath, sourcePieces) : FileReplacement(sourcePath, sourceCrLf),
      {headerPath, bare ? headerText : std::string_view(headerCrLf)}};
  ReplacementPolicy policy;
  if (!rules.replaceAnyFile)
    policy.refusal = notGeneratedReason;
  policy.replaceLinkedFiles = rules.replaceAnyFile;
  policy.protectedFiles = rules.inputs;
  std::vector<bool> unchanged;
  if (const std::optional<ReplacementFailure> failure = replaceFiles(files, policy, &unchanged)) {
    failToWrite(failure->file == 0 ? "source file" : "header file", files[failure->file].path,
                failure->reason);
  }
  WrittenOutcome outcome;
  outcome.sourceUnchanged = unchanged[0];
  outcome.headerUnchanged = unchanged[1];
  return outcome;
}

}  // namespace CCodeGenerator
