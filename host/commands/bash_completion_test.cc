// The bash completion in tools/completion/orvek-codegen.bash offers exactly
// the commands and options that the program's help lists, the values that
// --format accepts, and file names where a file is expected.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/program_help.h"
#include "testsupport/program_run.h"

namespace {

using orvek_testing::ProgramHelp;
using orvek_testing::ScratchFolder;
using Words = std::vector<std::string>;

// What the completion offers for the command line `words`, the last one
// being the word under the cursor, run in `folder`; sorted.
Words completions(const Words& words, const std::string& folder) {
  std::string script = "source \"$0\" && cd \"$1\" && COMP_WORDS=(";
  for (const std::string& word : words)
    script += " '" + word + "'";
  script += ") && COMP_CWORD=" + std::to_string(words.size() - 1) +
            " && _orvek_codegen && printf '%s\\n' \"${COMPREPLY[@]}\"";
  const orvek_testing::ProgramRun run = orvek_testing::runProgram(
      "/bin/bash",
      {"-c", script, std::string(ORVEK_SOURCE_DIR) + "/tools/completion/orvek-codegen.bash",
       folder});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  Words offered;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty())
      offered.push_back(line);
  }
  std::sort(offered.begin(), offered.end());
  return offered;
}

Words sorted(Words words) {
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return words;
}

// The options of a command's help that take a value, with the value's name:
// "  --format FORMAT   text ..." gives "--format" and "FORMAT".
std::map<std::string, std::string> valueNames(const std::string& help) {
  std::map<std::string, std::string> names;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  -", 0) != 0)
      continue;
    std::istringstream words(line);
    std::string options;
    std::string value;
    words >> options >> value;
    if (value.empty() || !std::all_of(value.begin(), value.end(), [](char c) {
          return std::isupper(static_cast<unsigned char>(c));
        }))
      continue;
    std::istringstream each(options);
    for (std::string option; std::getline(each, option, ',');)
      names[option] = value;
  }
  return names;
}

// The formats a command accepts, as its refusal of another one lists them:
// "unknown format 'x' (use text, gcc or json)".
Words acceptedFormats(const std::string& command) {
  orvek_testing::RunOptions options;
  options.withoutModuleVariable = true;
  const orvek_testing::ProgramRun run =
      orvek_testing::runProgram(ORVEK_CODEGEN_PATH, {command, "--format=x", "t.c"}, options);
  const size_t start = run.err.find("(use ");
  const size_t end = run.err.find(')', start);
  if (start == std::string::npos || end == std::string::npos) {
    ADD_FAILURE() << run.err;
    return {};
  }
  Words formats;
  std::istringstream words(run.err.substr(start + 5, end - start - 5));
  for (std::string word; words >> word;) {
    if (word.back() == ',')
      word.pop_back();
    if (word != "or")
      formats.push_back(word);
  }
  return sorted(formats);
}

class BashCompletionTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    for (const std::string name : {"step.c", "task.json", "OrvekCodeGen.hbw", "notes.txt"})
      folder_.write(name, "");
    std::filesystem::create_directory(folder_.file("sub"));
    help_ = orvek_testing::readProgramHelp();
    ASSERT_FALSE(help_.commands.empty());
  }

  Words complete(const Words& words) const {
    Words line = {"orvek-codegen"};
    line.insert(line.end(), words.begin(), words.end());
    return completions(line, folder_.path());
  }

  ScratchFolder folder_;
  ProgramHelp help_;
};

TEST_F(BashCompletionTest, OffersTheCommandsAndOptionsOfTheHelp) {
  EXPECT_EQ(complete({""}), help_.commands);
  EXPECT_EQ(complete({"-"}), help_.options);
  EXPECT_EQ(complete({"gen"}), sorted({"generate", "generators"}));
  for (const std::string& command : help_.commands) {
    SCOPED_TRACE(command);
    // --module may follow the command's arguments.
    Words expected = help_.commandOptions.at(command);
    expected.push_back("--module");
    EXPECT_EQ(complete({command, "-"}), sorted(expected));
    EXPECT_EQ(complete({"--module", "m.hbw", command, "-"}), sorted(expected));
  }
}

TEST_F(BashCompletionTest, OffersTheValuesOfEveryOptionThatTakesOne) {
  const Words anyFile = {"OrvekCodeGen.hbw", "notes.txt", "step.c", "sub", "task.json"};
  EXPECT_EQ(complete({"--module", ""}), sorted({"OrvekCodeGen.hbw", "sub"}));
  for (const std::string& command : help_.commands) {
    const std::map<std::string, std::string> values =
        valueNames(orvek_testing::helpText({command, "--help"}));
    for (const auto& [option, valueName] : values) {
      SCOPED_TRACE(command + " " + option + " " + valueName);
      if (valueName == "FORMAT") {
        const Words formats = acceptedFormats(command);
        EXPECT_EQ(complete({command, option, ""}), formats);
        EXPECT_EQ(complete({command, option, "=", ""}), formats);
        EXPECT_EQ(complete({command, option, "=", formats.back().substr(0, 1)}),
                  Words{formats.back()});
      } else if (valueName == "COMPILER") {
        // Commands on the search path; gcc among them where there is one.
        const Words offered = complete({command, option, "gc"});
        if (!orvek_testing::findOnPath("gcc").empty())
          EXPECT_NE(std::find(offered.begin(), offered.end(), "gcc"), offered.end());
        for (const std::string& word : offered)
          EXPECT_EQ(word.rfind("gc", 0), 0u) << word;
      } else if (valueName == "FLAG") {
        EXPECT_EQ(complete({command, option, ""}), Words{});
      } else {
        EXPECT_TRUE(valueName == "PATH" || valueName == "FILE") << "a value of a new kind";
        EXPECT_EQ(complete({command, "task.json", option, ""}), anyFile);
      }
    }
  }
}

TEST_F(BashCompletionTest, OffersTemplatesAndTaskFilesWhereTheCommandsReadThem) {
  const Words templates = {"step.c", "sub"};
  const Words tasks = {"sub", "task.json"};
  EXPECT_EQ(complete({"check", ""}), templates);
  EXPECT_EQ(complete({"check", "step.c", ""}), templates);  // several templates
  EXPECT_EQ(complete({"dump", ""}), templates);
  EXPECT_EQ(complete({"generate", ""}), tasks);
  EXPECT_EQ(complete({"graph", ""}), tasks);
  EXPECT_EQ(complete({"generators", ""}), Words{});
  EXPECT_EQ(complete({"schema", ""}), templates);
  EXPECT_EQ(complete({"lsp", ""}), Words{});
  EXPECT_EQ(complete({"check", "s"}), templates);
  EXPECT_EQ(complete({"generate", "--lf", "t"}), Words{"task.json"});
  // --verify's compiler follows "="; after a space comes the task.
  EXPECT_EQ(complete({"generate", "--verify", ""}), tasks);
  if (!orvek_testing::findOnPath("gcc").empty()) {
    const Words compilers = complete({"generate", "--verify", "=", "gc"});
    EXPECT_NE(std::find(compilers.begin(), compilers.end(), "gcc"), compilers.end());
  }
}

}  // namespace
