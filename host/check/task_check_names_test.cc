// Ties the names that the task check predicts to the code that the built
// program generates.  The check mirrors the generator's binding and naming
// rules to word its warnings about renamed outputs and unset parameters;
// here every prediction of the mirror, needed by a warning or not, is held
// against the generated function: the outputs its signature declares, and
// what each step's call passes.  The tasks: the cases of the task check's
// own test that generate code, every bundled task (which are the task seeds
// of tools/fuzz too), and patches of testdata/host/task_names/names.json for
// the rules that those leave out.
#include "host/check/task_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/run_failures.h"
#include "frontend/parse_template.h"
#include "host/task/task_file.h"
#include "model/directive.h"
#include "model/name_conversion.h"
#include "platform/narrow_text.h"
#include "platform/text/unicode.h"
#include "testsupport/golden.h"
#include "testsupport/program_run.h"
#include "testsupport/task_check_mistakes.h"

namespace {

namespace DirectiveKey = CCodeGenerator::DirectiveKey;
using CCodeGenerator::quoted;
using OrvekHost::NamePredictions;
using OrvekHost::PredictedParameter;
using OrvekHost::PredictedStep;

bool isIdentifierCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Whether `name` occurs in `text` as a whole identifier.
bool hasIdentifier(std::string_view text, std::string_view name) {
  for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
    const size_t after = at + name.size();
    if ((at == 0 || !isIdentifierCharacter(text[at - 1])) &&
        (after == text.size() || !isIdentifierCharacter(text[after])))
      return true;
  }
  return false;
}

// The name that a parameter declaration declares: "raw" of "double
// raw[count]", "average" of "double *average".
std::string declaredName(std::string_view declaration) {
  declaration = trimmed(declaration.substr(0, declaration.find('[')));
  size_t start = declaration.size();
  while (start > 0 && isIdentifierCharacter(declaration[start - 1]))
    --start;
  return std::string(declaration.substr(start));
}

// The arguments of the call whose list starts at text[start], just after
// its '(': split at the commas outside brackets and literals, each trimmed.
// `end` is left at the closing ')', or npos when there is none.
std::vector<std::string> callArguments(std::string_view text, size_t start, size_t& end) {
  std::vector<std::string> arguments;
  int depth = 0;
  size_t argumentStart = start;
  for (size_t i = start; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      for (++i; i < text.size() && text[i] != c; ++i) {
        if (text[i] == '\\')
          ++i;
      }
    } else if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if ((c == ')' || c == ']' || c == '}') && depth > 0) {
      --depth;
    } else if (c == ',' && depth == 0) {
      arguments.emplace_back(trimmed(text.substr(argumentStart, i - argumentStart)));
      argumentStart = i + 1;
    } else if (c == ')') {
      arguments.emplace_back(trimmed(text.substr(argumentStart, i - argumentStart)));
      if (arguments.size() == 1 && arguments[0].empty())
        arguments.clear();
      end = i;
      return arguments;
    }
  }
  end = std::string_view::npos;
  return {};
}

// The generated function in the program's output: the names of its
// parameters, and its text from the signature to the closing brace.
struct GeneratedFunction {
  std::vector<std::string> parameters;
  std::string_view text;
  size_t bodyStart = 0;  // in `text`, after the opening brace
};

// The generated function that starts with `signatureStart` ("int Task(") at
// the start of a line of `code`.
std::optional<GeneratedFunction> findGeneratedFunction(std::string_view code,
                                                       const std::string& signatureStart) {
  size_t start = code.rfind(signatureStart, 0) == 0 ? 0 : code.find("\n" + signatureStart);
  if (start == std::string_view::npos)
    return std::nullopt;
  if (start != 0)
    ++start;
  const std::string_view open = ")\n{\n";
  const size_t listStart = start + signatureStart.size();
  const size_t listEnd = code.find(open, listStart);
  if (listEnd == std::string_view::npos)
    return std::nullopt;
  GeneratedFunction function;
  const std::string_view list = code.substr(listStart, listEnd - listStart);
  if (list != "void") {
    for (size_t from = 0;;) {
      const size_t comma = list.find(",\n", from);
      function.parameters.push_back(declaredName(list.substr(from, comma - from)));
      if (comma == std::string_view::npos)
        break;
      from = comma + 2;
    }
  }
  const size_t bodyStart = listEnd + open.size();
  const size_t close = code.find("\n}\n", bodyStart);
  const size_t end = close == std::string_view::npos ? code.size() : close + 2;
  function.text = code.substr(start, end - start);
  function.bodyStart = bodyStart - start;
  return function;
}

std::string directiveValue(const CCodeGenerator::Template& templateFile, const char* key) {
  return std::string(templateFile.directiveValue(key).value_or(""));
}

// Compares what the check predicts for one task with the code the program
// generated for it, `label` naming the task in each mismatch.
class NameComparison {
 public:
  explicit NameComparison(std::string label) : label_(std::move(label)) {}

  const std::vector<std::string>& mismatches() const { return mismatches_; }

  void compare(const OrvekHost::TaskFile& task, std::string_view code) {
    std::string templatePath;
    CCodeGenerator::NameConversion().pathFromUtf8(
        task.task().templatePathOf(task.task().steps[0]), templatePath);
    CCodeGenerator::CCodeGenErrorManager errors;
    const std::unique_ptr<const CCodeGenerator::Template> parsed =
        CCodeGenerator::parseTemplate(templatePath, errors);
    ASSERT_NE(parsed, nullptr) << errors.buildReport();
    const CCodeGenerator::Template& templateFile = *parsed;
    const std::optional<NamePredictions> predictions = OrvekHost::predictNames(task, templateFile);
    if (!predictions) {
      mismatch("the check predicts no names, but the program generates code");
      return;
    }
    const std::string functionName =
        task.functionName().value_or("MyFunction");
    const std::optional<GeneratedFunction> function = findGeneratedFunction(
        code, directiveValue(templateFile, DirectiveKey::kErrorType) + " " + functionName + "(");
    if (!function) {
      mismatch("the generated code has no function " + quoted(functionName));
      return;
    }
    compareOutputs(*predictions, *function);
    const std::string macro = directiveValue(templateFile, DirectiveKey::kErrorMacro);
    size_t cursor = function->bodyStart;
    for (size_t s = 0; s < predictions->steps.size(); ++s) {
      const PredictedStep& step = predictions->steps[s];
      if (step.isInline)
        compareInlineStep(s, step, *function);
      else
        compareCall(s, step, macro, function->text, cursor);
    }
  }

 private:
  void mismatch(const std::string& what) { mismatches_.push_back(label_ + ": " + what); }

  std::string stepText(size_t s, const PredictedStep& step) const {
    return "step " + std::to_string(s) + " (" + step.function + ")";
  }

  // The outputs are the last parameters of the generated function.
  void compareOutputs(const NamePredictions& predictions, const GeneratedFunction& function) {
    const std::vector<std::string>& predicted = predictions.outputs;
    const std::vector<std::string>& declared = function.parameters;
    if (declared.size() < predicted.size()) {
      mismatch("the check predicts " + std::to_string(predicted.size()) +
               " outputs, but the generated function has " + std::to_string(declared.size()) +
               " parameters");
      return;
    }
    const size_t first = declared.size() - predicted.size();
    for (size_t k = 0; k < predicted.size(); ++k) {
      if (declared[first + k] != predicted[k]) {
        mismatch("output " + std::to_string(k) + " of the generated function: the check predicts " +
                 quoted(predicted[k]) + ", its signature declares " + quoted(declared[first + k]));
      }
    }
  }

  // The step's call, the next one after `cursor`: each argument less a
  // leading '&' is the variable predicted for its parameter, where one is.
  void compareCall(size_t s, const PredictedStep& step, const std::string& macro,
                   std::string_view text, size_t& cursor) {
    const std::string opening = "\n\t" + macro + "(" + step.function + "(";
    const size_t at = text.find(opening, cursor);
    size_t end = std::string_view::npos;
    std::vector<std::string> arguments;
    if (at != std::string_view::npos)
      arguments = callArguments(text, at + opening.size(), end);
    if (end == std::string_view::npos) {
      mismatch(stepText(s, step) + ": the generated function has no call " + opening.substr(2) +
               "...)) after the previous step's");
      return;
    }
    cursor = end;
    if (arguments.size() != step.parameters.size()) {
      mismatch(stepText(s, step) + ": the call passes " + std::to_string(arguments.size()) +
               " arguments for " + std::to_string(step.parameters.size()) + " parameters");
      return;
    }
    std::set<std::string> passed;
    for (size_t p = 0; p < arguments.size(); ++p) {
      const std::string argument =
          arguments[p].starts_with('&') ? arguments[p].substr(1) : arguments[p];
      passed.insert(argument);
      const PredictedParameter& parameter = step.parameters[p];
      if (!parameter.variable.empty() && argument != parameter.variable) {
        mismatch(stepText(s, step) + ", parameter " + quoted(parameter.name) +
                 ": the check predicts " + quoted(parameter.variable) + ", the call passes " +
                 quoted(argument));
      }
    }
    for (const PredictedParameter& parameter : step.parameters) {
      if (parameter.unset && !passed.contains(parameter.variable)) {
        mismatch(stepText(s, step) + ", parameter " + quoted(parameter.name) +
                 ": the check predicts it passed unset as " + quoted(parameter.variable) +
                 ", which the call does not pass");
      }
    }
  }

  // An inline step has no call to read the arguments from: each variable
  // predicted for it, other than a name passed unset (declared nowhere),
  // must occur in the generated function, which declares it among its
  // parameters or locals.
  void compareInlineStep(size_t s, const PredictedStep& step, const GeneratedFunction& function) {
    for (const PredictedParameter& parameter : step.parameters) {
      if (parameter.variable.empty() || parameter.unset ||
          hasIdentifier(function.text, parameter.variable))
        continue;
      mismatch(stepText(s, step) + ", parameter " + quoted(parameter.name) +
               ": the check predicts " + quoted(parameter.variable) +
               ", which the generated function does not name");
    }
  }

  std::string label_;
  std::vector<std::string> mismatches_;
};

// The mismatches for the task at `taskPath`, whose generated code is `code`.
std::vector<std::string> nameMismatches(const std::string& label, const std::string& taskPath,
                                        std::string_view code) {
  NameComparison comparison(label);
  comparison.compare(*OrvekHost::TaskFile::read(taskPath), code);
  return comparison.mismatches();
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\n";
  return text;
}

orvek_testing::ProgramRun generateToStandardOutput(const std::string& taskPath) {
  return orvek_testing::runProgram(ORVEK_CODEGEN_PATH, {"generate", taskPath, "--stdout"});
}

TEST(TaskCheckNamesTest, TheTaskChecksCasesThatGenerateGetThePredictedNames) {
  using orvek_testing::task_check::fixture;
  using orvek_testing::task_check::kMistakes;
  using orvek_testing::task_check::Mistake;
  using orvek_testing::task_check::TaskFolder;
  std::vector<std::string> mismatches;
  for (const Mistake& mistake : kMistakes) {
    if (mistake.exitStatus != 0)
      continue;
    SCOPED_TRACE(mistake.description);
    const TaskFolder folder;
    const nlohmann::ordered_json base = nlohmann::ordered_json::parse(fixture(mistake.base));
    folder.writeTask(base.patch(nlohmann::ordered_json::parse(mistake.patch)));
    const orvek_testing::ProgramRun run = folder.run({"generate", "task.json", "--stdout"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    if (run.exitStatus != 0)
      continue;
    const std::vector<std::string> found =
        nameMismatches(mistake.description, folder.taskPath(), run.out);
    mismatches.insert(mismatches.end(), found.begin(), found.end());
  }
  EXPECT_TRUE(mismatches.empty()) << joined(mismatches);
}

// The task files that the project ships, as tools/fuzz gathers its task
// seeds, as paths from the source folder.
std::vector<std::string> bundledTasks() {
  const std::filesystem::path root = ORVEK_SOURCE_DIR;
  std::vector<std::string> tasks;
  const auto addFrom = [&](const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
      if (entry.is_regular_file() && entry.path().extension() == ".json")
        tasks.push_back(entry.path().lexically_relative(root).generic_string());
    }
  };
  addFrom("examples/daq");
  addFrom("testdata/examples");
  for (const auto& entry : std::filesystem::directory_iterator(root / "testdata/host")) {
    if (entry.is_directory())
      addFrom(entry.path().lexically_relative(root));
  }
  std::sort(tasks.begin(), tasks.end());
  return tasks;
}

TEST(TaskCheckNamesTest, TheBundledTasksGetThePredictedNames) {
  // The tasks that show a failure, and generate nothing.
  const std::set<std::string> withoutCode = {
      "testdata/host/generate/bad_link.json", "testdata/host/generate/broken.json",
      "testdata/host/generate/missing_function.json", "testdata/host/generate/no_label.json",
      "testdata/host/generate/no_steps.json"};
  std::vector<std::string> mismatches;
  const std::vector<std::string> tasks = bundledTasks();
  for (const std::string& task : tasks) {
    SCOPED_TRACE(task);
    const std::string path = std::string(ORVEK_SOURCE_DIR) + "/" + task;
    const orvek_testing::ProgramRun run = generateToStandardOutput(path);
    if (withoutCode.contains(task)) {
      EXPECT_EQ(run.out, "");
      continue;
    }
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    if (run.exitStatus != 0)
      continue;
    const std::vector<std::string> found = nameMismatches(task, path, run.out);
    mismatches.insert(mismatches.end(), found.begin(), found.end());
  }
  for (const std::string& task : withoutCode)
    EXPECT_TRUE(std::find(tasks.begin(), tasks.end(), task) != tasks.end()) << task;
  EXPECT_TRUE(mismatches.empty()) << joined(mismatches);
}

// Patches of testdata/host/task_names/names.json, a bundled task whose steps
// configure a time stamp and then give an output of the same name a
// variable, and whose template makes the size of an output array an output
// of its own beside it.
struct NamingCase {
  std::string description;
  std::string patch;
  // A header that names.c includes, for the names passed unset: a name
  // declared nowhere is an error of the task, one that only a header
  // declares a warning.
  std::string header;
};

const NamingCase kNamingCases[] = {
    {"two function inputs for one parameter: the last is passed",
     R"([{"op": "add", "path": "/inputs/-", "value": {"name": "low", "step": 1, "parameter": "level"}},
         {"op": "add", "path": "/inputs/-", "value": {"name": "high", "step": 1, "parameter": "LEVEL"}}])",
     ""},
    {"outputs named like a time stamp, an inline local and a size entry",
     R"([{"op": "add", "path": "/outputs/-", "value": {"name": "Stamp", "step": 1, "parameter": "stamp"}},
         {"op": "replace", "path": "/outputs/1/name", "value": "sum"},
         {"op": "add", "path": "/outputs/-", "value": {"name": "filledSize", "step": 0, "parameter": "level"}}])",
     ""},
    {"parameters passed unset: a time stamp, an array and its size",
     R"([{"op": "remove", "path": "/steps/0/values"},
         {"op": "remove", "path": "/steps/3/links"}])",
     "extern NmTime stamp;\nextern double samples1[8];\nextern int count1;\n"},
};

TEST(TaskCheckNamesTest, TheNamingRulesGetThePredictedNames) {
  const std::string base = orvek_testing::readBytes(std::string(ORVEK_SOURCE_DIR) +
                                                    "/testdata/host/task_names/names.json");
  const std::string names =
      orvek_testing::readBytes(std::string(ORVEK_SOURCE_DIR) + "/testdata/host/task_names/names.c");
  std::vector<std::string> mismatches;
  for (const NamingCase& naming : kNamingCases) {
    SCOPED_TRACE(naming.description);
    const orvek_testing::ScratchFolder folder;
    if (naming.header.empty()) {
      folder.write("names.c", names);
    } else {
      std::string withInclude = names;
      withInclude.insert(withInclude.find("\n#define nmCheck") + 1, "#include \"unset.h\"\n");
      folder.write("names.c", withInclude);
      folder.write("unset.h", naming.header);
    }
    folder.write("task.json", nlohmann::ordered_json::parse(base)
                                  .patch(nlohmann::ordered_json::parse(naming.patch))
                                  .dump(2));
    const orvek_testing::ProgramRun run = generateToStandardOutput(folder.file("task.json"));
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    if (run.exitStatus != 0)
      continue;
    const std::vector<std::string> found =
        nameMismatches(naming.description, folder.file("task.json"), run.out);
    mismatches.insert(mismatches.end(), found.begin(), found.end());
  }
  EXPECT_TRUE(mismatches.empty()) << joined(mismatches);
}

}  // namespace
