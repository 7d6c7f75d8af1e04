#include "host/verify/verification.h"

#include <stdlib.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "host/verify/compiler_run.h"

namespace OrvekHost {
namespace {

namespace fs = std::filesystem;

// A folder of its own for the files compiled, removed with them.
class ScratchFolder {
 public:
  ScratchFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                          "/orvek-verify-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr)
      path_ = pattern;
    else
      error_ = errno;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty())
      fs::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  int error() const { return error_; }
  bool write(const std::string& name, const std::string& text) const {
    std::ofstream file(path_ + "/" + name, std::ios::binary);
    file << text;
    return static_cast<bool>(file);
  }

 private:
  std::string path_;
  int error_ = 0;
};

std::string firstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// "gcc 12.2.0", "clang 14.0.6": the family from --version, the version as
// the compiler tells it.
std::string compilerLabel(const std::string& compiler) {
  const CompilerRun versionText = runCompiler({compiler, "--version"});
  const std::string about = versionText.started ? versionText.output : "";
  std::string family = fs::path(compiler).filename().string();
  // gcc installed as cc says "cc (...)" on its first line; its copyright
  // line names who makes it.
  if (firstLine(about).find("clang") != std::string::npos)
    family = "clang";
  else if (about.find("gcc") != std::string::npos || about.find("GCC") != std::string::npos ||
           about.find("Free Software Foundation") != std::string::npos)
    family = "gcc";
  for (const char* option : {"-dumpfullversion", "-dumpversion"}) {
    const CompilerRun version = runCompiler({compiler, option});
    const std::string text = firstLine(version.output);
    if (version.started && version.exitStatus == 0 && !text.empty() &&
        text.find_first_not_of("0123456789.") == std::string::npos)
      return family + " " + text;
  }
  return family;
}

std::string cannotRun(const char* which, const std::string& compiler, int error,
                      const char* howToChoose) {
  return std::string("orvek-codegen: error: cannot run the ") + which + " compiler '" + compiler +
         "' to verify the generated code: " + std::strerror(error) + "; choose another with " +
         howToChoose;
}

// The line number after "NAME:" at the start of `line`, or 0.
int lineAfter(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() + 1 || line.substr(0, name.size()) != name ||
      line[name.size()] != ':')
    return 0;
  int number = 0;
  const char* begin = line.data() + name.size() + 1;
  const auto [end, error] = std::from_chars(begin, line.data() + line.size(), number);
  return error == std::errc() && end != begin && end < line.data() + line.size() && *end == ':'
             ? number
             : 0;
}

bool isProblem(std::string_view line) {
  return line.find(": error: ") != std::string_view::npos ||
         line.find(": warning: ") != std::string_view::npos ||
         line.find(": fatal error: ") != std::string_view::npos;
}

}  // namespace

std::string defaultCompiler() {
  const char* cc = std::getenv("CC");
  return cc != nullptr && *cc != '\0' ? cc : "cc";
}

std::string defaultCxxCompiler() {
  const char* cxx = std::getenv("CXX");
  return cxx != nullptr && *cxx != '\0' ? cxx : "c++";
}

// Where a line of the source came from, as a note.
std::string originNote(const GeneratedTexts& texts, int sourceLine) {
  const size_t index = static_cast<size_t>(sourceLine) - 1;
  const CCodeGenerator::SourceOrigin origin =
      index < texts.map.lines.size() ? texts.map.lines[index] : CCodeGenerator::SourceOrigin{};
  if (origin.line == 0)
    return "note: in the generator's own text\n";
  std::string note = "note: ";
  if (origin.step != CCodeGenerator::kNoStep) {
    note += "in step " + std::to_string(origin.step);
    if (origin.step < texts.stepNames.size())
      note += " (" + texts.stepNames[origin.step] + ")";
    note += ", ";
  }
  return note + "from " + texts.templateName + ":" + std::to_string(origin.line) + "\n";
}

std::string mappedMessages(const std::string& output, const std::string& compiledName,
                           const std::string& compiledHeaderName, const GeneratedTexts& texts) {
  std::string mapped;
  // The note of a message follows the lines that quote the code, which
  // compilers indent.
  std::string pendingNote;
  bool headerFailed = false;
  size_t start = 0;
  while (start < output.size()) {
    const size_t end = output.find('\n', start);
    std::string line = output.substr(start, end == std::string::npos ? std::string::npos
                                                                     : end - start);
    start = end == std::string::npos ? output.size() : end + 1;
    if (!pendingNote.empty() && (line.empty() || line[0] != ' ')) {
      mapped += pendingNote;
      pendingNote.clear();
    }
    // The source's own lines, named as the compiler was given it, or as
    // its #line markers name it.
    int sourceLine = lineAfter(line, compiledName);
    if (sourceLine == 0)
      sourceLine = lineAfter(line, texts.sourcePath);
    const auto startsWith = [&line](const std::string& name) {
      return line.size() > name.size() && line.compare(0, name.size(), name) == 0 &&
             line[name.size()] == ':';
    };
    const bool inHeader = startsWith(compiledHeaderName);
    if (startsWith(compiledName))
      line.replace(0, compiledName.size(), texts.sourcePath);
    else if (inHeader)
      line.replace(0, compiledHeaderName.size(), texts.headerPath);
    mapped += line;
    mapped += '\n';
    if (sourceLine > 0 && isProblem(line))
      pendingNote = originNote(texts, sourceLine);
    headerFailed = headerFailed || (inHeader && isProblem(line));
  }
  mapped += pendingNote;
  if (headerFailed)
    mapped +=
        "note: the header is compiled on its own, as a caller includes it: a type it names that "
        "C does not define needs a header that the template's ADD_TO_INCLUDE_BEFORE includes\n";
  return mapped;
}

VerifyOutcome verifyGenerated(const VerifySettings& settings, const GeneratedTexts& texts) {
  VerifyOutcome outcome;
  const ScratchFolder folder;
  if (folder.path().empty()) {
    outcome.kind = VerifyOutcome::Kind::kCannotRun;
    outcome.problem = std::string("orvek-codegen: error: cannot make a folder to verify the "
                                  "generated code in: ") +
                      std::strerror(folder.error());
    return outcome;
  }
  const std::string sourceName = fs::path(texts.sourcePath).filename().string();
  const std::string headerName = fs::path(texts.headerPath).filename().string();
  if (!folder.write(sourceName, texts.sourceText) || !folder.write(headerName, texts.headerText)) {
    outcome.kind = VerifyOutcome::Kind::kCannotRun;
    outcome.problem = "orvek-codegen: error: cannot write the generated code into " +
                      folder.path() + " to verify it";
    return outcome;
  }
  std::vector<std::string> common;
  for (const std::string& include : settings.includeFolders)
    common.push_back("-I" + include);
  common.insert(common.end(), settings.flags.begin(), settings.flags.end());

  struct Compilation {
    const std::string* compiler;
    std::vector<std::string> options;
    std::string file;
    bool required;
  };
  // What C99 forbids and older compilers only warn of (a function called
  // before any declaration, an int assumed, a pointer or integer converted
  // without a cast) is refused, as current compilers refuse it.
  const std::vector<std::string> cOptions = {"-std=c99",
                                             "-fsyntax-only",
                                             "-Werror=implicit-function-declaration",
                                             "-Werror=implicit-int",
                                             "-Werror=incompatible-pointer-types",
                                             "-Werror=int-conversion"};
  std::vector<std::string> headerAsC = cOptions;
  headerAsC.insert(headerAsC.end(), {"-x", "c"});
  std::vector<Compilation> compilations = {
      {&settings.compiler, cOptions, sourceName, true},
      {&settings.compiler, headerAsC, headerName, true},
  };
  if (!settings.cxxCompiler.empty())
    compilations.push_back({&settings.cxxCompiler,
                            {"-fsyntax-only", "-x", "c++"},
                            headerName,
                            settings.cxxRequired});
  bool failed = false;
  std::string output;
  for (const Compilation& compilation : compilations) {
    std::vector<std::string> arguments = {*compilation.compiler};
    arguments.insert(arguments.end(), compilation.options.begin(), compilation.options.end());
    arguments.insert(arguments.end(), common.begin(), common.end());
    arguments.push_back(compilation.file);
    const CompilerRun run = runCompiler(arguments, folder.path());
    if (!run.started) {
      if (!compilation.required)
        continue;  // no C++ compiler here: the header is checked as C only
      const bool isCxx = compilation.compiler == &settings.cxxCompiler;
      outcome.kind = VerifyOutcome::Kind::kCannotRun;
      outcome.problem = cannotRun(isCxx ? "C++" : "C", *compilation.compiler, run.error,
                                  isCxx ? "--verify-cxx=COMPILER or CXX" : "--verify=COMPILER or CC");
      return outcome;
    }
    output += run.output;
    failed = failed || run.exitStatus != 0;
  }
  outcome.messages = mappedMessages(output, sourceName, headerName, texts);
  outcome.kind = failed ? VerifyOutcome::Kind::kFailed : VerifyOutcome::Kind::kVerified;
  outcome.compilerLabel = compilerLabel(settings.compiler);
  return outcome;
}

}  // namespace OrvekHost
