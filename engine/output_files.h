// The generated source and header texts, and where they go.
#pragma once

#include <string>

#include "model/template.h"
#include "plugin/host_interfaces.h"

namespace CCodeGenerator {

// The texts of one run that the source and header are composed from.
struct GeneratedTexts {
  std::string filePreamble;
  std::string taskName;
  std::string prologue;
  std::string sharedConstructText;
  std::string utilityPrototypes;
  std::string templatePrototypes;
  std::string signature;
  std::string localDeclarations;
  std::string initCode;
  std::string bodyCode;
  std::string copyOutCode;
  std::string discardCode;
  std::string templateDefinitions;
  std::string utilityDefinitions;
  std::string headerPrototype;
  std::string errorVarName;
};

// The four-line warning banner at the top of both files.
const std::string& generatedFileBanner();
// The header's include guard for a task name ("MyTask" gives MYTASK_INCLUDE).
std::string includeGuard(const std::string& taskName);

// E_FAIL when the template has no ERROR_LABEL directive.
void composeSourceText(const Template& templateFile, const GeneratedTexts& texts,
                       std::string& sourceText);
void composeHeaderText(const Template& templateFile, const GeneratedTexts& texts,
                       std::string& headerText);

// How line feeds are written to files.
enum class LineEnding { CrLf, Lf };

// Hands both texts to the code target, or writes the source file and then the
// header file; E_ACCESSDENIED when a file cannot be opened or written.
void writeOutput(IOrvekCodeTarget* codeTarget, const std::string& sourceText,
                 const std::string& headerText, const std::string& sourcePath,
                 const std::string& headerPath, LineEnding lineEnding = LineEnding::CrLf);

}  // namespace CCodeGenerator
