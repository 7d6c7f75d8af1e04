// The generated source and header texts, and where they go.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_replacement.h"
#include "engine/source_map.h"
#include "model/template.h"

namespace CCodeGenerator {

// The four texts that every step adds to, and, when the run is asked for
// its source map, where their origins change.
struct StepTexts {
  std::string localDeclarations;
  std::string initCode;
  std::string bodyCode;
  std::string discardCode;
  struct Origins {
    OriginMarks localDeclarations;
    OriginMarks initCode;
    OriginMarks bodyCode;
    OriginMarks discardCode;
  };
  std::unique_ptr<Origins> origins;  // null when not asked for
};

// The texts of one run that the source and header are composed from.
struct GeneratedTexts {
  std::string filePreamble;
  std::string taskName;
  std::string prologue;
  std::string sharedConstructText;
  std::string utilityPrototypes;
  std::string templatePrototypes;
  std::string signature;
  StepTexts steps;
  std::string copyOutCode;
  std::string templateDefinitions;
  std::string utilityDefinitions;
  std::string headerPrototype;
  std::string errorVarName;
  // Whether the error label is written: not when nothing written can jump
  // to it, which would leave it unused.
  bool writesErrorLabel = true;
  // When the run is asked for its source map: where the origins of the
  // pieces copied from the template change.
  struct Origins {
    OriginMarks prologue;
    OriginMarks sharedConstructText;
    OriginMarks utilityPrototypes;
    OriginMarks templatePrototypes;
    OriginMarks templateDefinitions;
    OriginMarks utilityDefinitions;
  };
  std::unique_ptr<Origins> origins;  // null when not asked for
};

// The four-line warning banner at the top of both files.
const std::string& generatedFileBanner();
// Why an existing file that the start of its content `head` shows may not
// be replaced by a generated one: it does not hold the banner (with either
// line end), so the generator did not write it; "" when it does, or when
// it is empty.
std::string notGeneratedReason(std::string_view head);
// The header's include guard for a task name ("MyTask" gives MYTASK_INCLUDE).
std::string includeGuard(const std::string& taskName);

// A piece of the source file: a view of one of the generated texts, or of
// the generator's own text between them, with the origins it carries.
struct SourcePiece {
  std::string_view text;
  const OriginMarks* marks = nullptr;
};
// The pieces of the source file in order; the generator's own texts are
// kept in `own`.  E_FAIL when the template has no ERROR_LABEL directive.
std::vector<SourcePiece> sourcePieces(const Template& templateFile, const GeneratedTexts& texts,
                                      std::deque<std::string>& own);
// The pieces as one text.  With `map`, also the origin of each line of the
// text, read from the texts' origins.
void composeSourceText(const Template& templateFile, const GeneratedTexts& texts,
                       std::string& sourceText, SourceMap* map = nullptr);
void composeHeaderText(const Template& templateFile, const GeneratedTexts& texts,
                       std::string& headerText);

// How line feeds are written to files.
enum class LineEnding { CrLf, Lf };

// Takes the generated texts instead of files: a host's code target.
class TextReceiver {
 public:
  virtual void receiveSource(const std::string& text) = 0;
  virtual void receiveHeader(const std::string& text) = 0;
  // After the texts, when the run makes a source map.
  virtual void receiveSourceMap(const SourceMap&) {}

 protected:
  ~TextReceiver() = default;
};

// What the files of a run may replace.
struct OutputRules {
  // Also files that the generator did not write (notGeneratedReason) and
  // files with other names (hard links), which keep the old content.
  bool replaceAnyFile = false;
  // The files the run reads, which it never writes.
  std::vector<ProtectedFile> inputs;
};

// Which of the files written already held what was written, and so were
// left as they were.
struct WrittenOutcome {
  bool sourceUnchanged = false;
  bool headerUnchanged = false;
};

// Hands both texts to `receiver`, or, without one, replaces the source file
// and the header file as one pair (replaceFiles): both or neither change.
// E_ACCESSDENIED when a file cannot be written or may not be replaced.
WrittenOutcome writeOutput(TextReceiver* receiver, const std::string& sourceText,
                           const std::string& headerText, const std::string& sourcePath,
                           const std::string& headerPath, LineEnding lineEnding = LineEnding::CrLf,
                           const OutputRules& rules = {});
// Replaces the two files (as writeOutput does without a receiver) with the
// source in pieces, written where they are rather than composed first.
WrittenOutcome writeFiles(const std::vector<std::string_view>& sourcePieces,
                          std::string_view headerText, const std::string& sourcePath,
                          const std::string& headerPath, LineEnding lineEnding,
                          const OutputRules& rules);

}  // namespace CCodeGenerator
