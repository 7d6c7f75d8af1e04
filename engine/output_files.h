// The generated source and header texts, and where they go.
#pragma once

#include <memory>
#include <string>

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
// The header's include guard for a task name ("MyTask" gives MYTASK_INCLUDE).
std::string includeGuard(const std::string& taskName);

// E_FAIL when the template has no ERROR_LABEL directive.  With `map`, also
// the origin of each line of the text, read from the texts' origins.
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

// Which of the files written already held what was written, and so were
// left as they were.
struct WrittenOutcome {
  bool sourceUnchanged = false;
  bool headerUnchanged = false;
};

// Hands both texts to `receiver`, or, without one, writes the source file and
// then the header file; E_ACCESSDENIED when a file cannot be written.
WrittenOutcome writeOutput(TextReceiver* receiver, const std::string& sourceText,
                           const std::string& headerText, const std::string& sourcePath,
                           const std::string& headerPath, LineEnding lineEnding = LineEnding::CrLf);

}  // namespace CCodeGenerator
