// Proving generated code on the user's own compiler before it replaces
// anything: the source compiled as C, the header alone as C and as C++, in
// a folder of their own that is removed afterwards; the compilers' messages
// shown at the files' own names, each followed by where its line came from.
#pragma once

#include <string>
#include <vector>

#include "engine/source_map.h"

namespace OrvekHost {

struct VerifySettings {
  std::string compiler;            // the C compiler
  std::string cxxCompiler;         // the C++ compiler; empty for none
  bool cxxRequired = false;        // chosen by the user: one that cannot run is an error
  std::vector<std::string> flags;  // the user's own, given to every compiler
  std::vector<std::string> includeFolders;
};

// The compilers when the user names none: $CC (else cc) and $CXX (else c++).
std::string defaultCompiler();
std::string defaultCxxCompiler();

// What was generated, as the files will get it, and where it came from.
struct GeneratedTexts {
  std::string sourcePath;  // the names the files get, which messages show
  std::string headerPath;
  std::string sourceText;
  std::string headerText;
  CCodeGenerator::SourceMap map;        // of the source
  std::string templateName;             // the template, as messages name it
  std::vector<std::string> stepNames;   // the template function of each step
};

struct VerifyOutcome {
  enum class Kind { kVerified, kFailed, kCannotRun };
  Kind kind = Kind::kFailed;
  // "gcc 12.2.0": the C compiler, as the line of a verified run names it.
  std::string compilerLabel;
  // The compilers' messages, each line of the source followed by where it
  // came from; shown whether the texts verified or not.
  std::string messages;
  // For kCannotRun: the error line that names the compiler.
  std::string problem;
};

VerifyOutcome verifyGenerated(const VerifySettings& settings, const GeneratedTexts& texts);

// The compilers' `output` with `compiledName` (the source as a compiler
// named it) made `texts.sourcePath`, and after each error or warning about a
// line of the source a note of where that line came from:
// "note: in step 2 (SenSmooth), from sense.c:112", "note: from sense.c:40",
// or "note: in the generator's own text".
std::string mappedMessages(const std::string& output, const std::string& compiledName,
                           const std::string& compiledHeaderName, const GeneratedTexts& texts);

}  // namespace OrvekHost
