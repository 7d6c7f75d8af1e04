// Runs the built orvek-codegen program and checks its output streams and
// exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/parse_dump.h"
#include "testsupport/golden.h"
#include "testsupport/program_run.h"

namespace {

using orvek_testing::builtModulePath;
using orvek_testing::builtTaskLibraryPath;
using orvek_testing::ProgramRun;
using orvek_testing::ScratchFolder;

// Runs `program` with the test's environment less ORVEK_MODULE, so that it
// looks for the module beside itself, plus the `extraEnvironment` entries
// ("NAME=value").
ProgramRun runWithoutModuleVariable(const std::string& program,
                                    const std::vector<std::string>& arguments,
                                    const std::vector<std::string>& extraEnvironment = {}) {
  // The variable inherited from the developer's shell must not decide which module is tested. A
  // test that wants it set passes its own ORVEK_MODULE entry among the extra ones.
  orvek_testing::RunOptions options;
  options.extraEnvironment = extraEnvironment;
  options.withoutModuleVariable = true;
  return orvek_testing::runProgram(program, arguments, options);
}

ProgramRun runCodegen(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& extraEnvironment = {}) {
  return runWithoutModuleVariable(ORVEK_CODEGEN_PATH, arguments, extraEnvironment);
}

std::string sourcePath(const std::string& relative) {
  return std::string(ORVEK_SOURCE_DIR) + "/" + relative;
}

std::string expectedCheckText(const std::string& path) {
  std::ostringstream text;
  // The result is dropped because the tests state the expected status themselves. The text comes
  // from the library in the test's own process, so comparisons with it show that the program adds
  // and loses nothing, not that the wording is right.
  CCodeGenerator::parseFileAndReport(path, text);
  return text.str();
}

std::string expectedDumpText(const std::string& path) {
  std::ostringstream text;
  // Works like expectedCheckText, for the longer dump.
  CCodeGenerator::parseFileAndDisplayResults(path, text);
  return text.str();
}

// The line of a help text that shows how the command is called.
std::string usageLine(const std::string& help) {
  std::istringstream lines(help);
  std::string line;
  while (std::getline(lines, line)) {
    // Searching backwards from position 0 can match only at the start of the line, which makes
    // this a prefix test. A help text without such a line gives an empty string, which equals no
    // expected usage line, so the test fails instead of passing by accident.
    if (line.rfind("Usage:", 0) == 0) {
      return line;
    }
  }
  return "";
}

TEST(CommandLineTest, UsageErrorsAreOneLineOnStandardError) {
  const std::string example = sourcePath("examples/acquire.c");
  struct Case {
    std::vector<std::string> arguments;
    std::string expectedError;
  };
  const Case cases[] = {
      {{}, "orvek-codegen: error: no command given; try 'orvek-codegen --help'\n"},
      {{"frob"}, "orvek-codegen: error: unknown command 'frob'; try 'orvek-codegen --help'\n"},
      {{"--bogus", "check", example},
       "orvek-codegen: error: unknown option '--bogus'; try 'orvek-codegen check --help'\n"},
      {{"--bogus"}, "orvek-codegen: error: unknown option '--bogus'; try 'orvek-codegen --help'\n"},
      {{"check"}, "orvek-codegen: error: TEMPLATE is required; try 'orvek-codegen check --help'\n"},
      {{"dump"}, "orvek-codegen: error: TEMPLATE is required; try 'orvek-codegen dump --help'\n"},
      {{"check", example, "extra.c"},
       "orvek-codegen: error: unexpected argument 'extra.c'; try 'orvek-codegen check --help'\n"},
      {{"check", example, "dump", example},
       "orvek-codegen: error: unexpected argument 'dump'; try 'orvek-codegen check --help'\n"},
      {{"check", "-q", example},
       "orvek-codegen: error: unknown option '-q'; try 'orvek-codegen check --help'\n"},
      {{"check", "--format=xml", example},
       "orvek-codegen: error: --format: unknown format 'xml' (use text or gcc); try "
       "'orvek-codegen check --help'\n"},
      {{"check", example, "--format"},
       "orvek-codegen: error: --format: 1 required FORMAT missing; try 'orvek-codegen check "
       "--help'\n"},
      {{"dump", "--format=gcc", example},
       "orvek-codegen: error: unknown option '--format=gcc'; try 'orvek-codegen dump --help'\n"},
  };
  for (const Case& testCase : cases) {
    const ProgramRun run = runCodegen(testCase.arguments);
    SCOPED_TRACE(testing::PrintToString(testCase.arguments));
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, testCase.expectedError);
    EXPECT_EQ(run.out, "");
  }
}

TEST(CommandLineTest, HelpGoesToStandardOutputAndSucceeds) {
  struct Case {
    std::vector<std::string> arguments;
    std::string expectedUsage;
  };
  const Case cases[] = {
      {{"--help"}, "Usage: orvek-codegen [OPTIONS] COMMAND"},
      {{"-h"}, "Usage: orvek-codegen [OPTIONS] COMMAND"},
      {{"check", "--help"}, "Usage: orvek-codegen check [OPTIONS] TEMPLATE"},
      {{"check", "x.c", "--help"}, "Usage: orvek-codegen check [OPTIONS] TEMPLATE"},
      {{"dump", "--help"}, "Usage: orvek-codegen dump [OPTIONS] TEMPLATE"},
      {{"generators", "--help"}, "Usage: orvek-codegen generators [OPTIONS]"},
      {{"--module", "/nonexistent", "--help"}, "Usage: orvek-codegen [OPTIONS] COMMAND"},
  };
  for (const Case& testCase : cases) {
    const ProgramRun run = runCodegen(testCase.arguments);
    SCOPED_TRACE(testing::PrintToString(testCase.arguments));
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(usageLine(run.out), testCase.expectedUsage);
    EXPECT_EQ(run.err, "");
  }
}

// check and dump print exactly what the library's entry points print.
TEST(CommandLineTest, CheckAndDumpPrintTheParserOutput) {
  struct Case {
    std::string path;
    int expectedStatus;
  };
  // A file that does not exist counts as a template with errors and gives 1, not the 2 of a wrong
  // command line. Warnings alone give 0.
  const Case cases[] = {
      {sourcePath("examples/acquire.c"), 0},
      {sourcePath("examples/broken.c"), 1},
      {sourcePath("testdata/host/bad_parameter.c"), 1},
      {sourcePath("testdata/host/no_such_template.c"), 1},
      {sourcePath("testdata/host/warnings.c"), 0},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.path);
    // The program gets the same path string as the library call below, since reports repeat the
    // path and a different spelling would make the texts differ.
    const ProgramRun check = runCodegen({"check", testCase.path});
    EXPECT_EQ(check.exitStatus, testCase.expectedStatus);
    EXPECT_EQ(check.out, expectedCheckText(testCase.path));
    EXPECT_EQ(check.err, "");

    // Naming the default format must change nothing, which pins the default of check to text.
    const ProgramRun explicitText = runCodegen({"check", "--format=text", testCase.path});
    EXPECT_EQ(explicitText.exitStatus, testCase.expectedStatus);
    EXPECT_EQ(explicitText.out, check.out);

    const ProgramRun dump = runCodegen({"dump", testCase.path});
    EXPECT_EQ(dump.exitStatus, testCase.expectedStatus);
    EXPECT_EQ(dump.out, expectedDumpText(testCase.path));
    EXPECT_EQ(dump.err, "");
  }
  // The bundled example must stay valid: the README promises it.
  EXPECT_EQ(expectedCheckText(sourcePath("examples/acquire.c")), "No parse errors\n");
  // Warnings show only in the gcc format.
  EXPECT_EQ(expectedCheckText(sourcePath("testdata/host/warnings.c")), "No parse errors\n");
}

TEST(CommandLineTest, GccFormatListsEveryDiagnostic) {
  const std::string valid = sourcePath("examples/acquire.c");
  const std::string broken = sourcePath("examples/broken.c");
  const std::string badParameter = sourcePath("testdata/host/bad_parameter.c");
  const std::string missing = sourcePath("testdata/host/no_such_template.c");
  const std::string warnings = sourcePath("testdata/host/warnings.c");
  const std::string eleven = sourcePath("testdata/frontend/eleven_errors.c");
  std::string elevenErrors;
  for (int line = 2; line <= 7; ++line) {
    elevenErrors +=
        eleven + ":" + std::to_string(line) + ":1: error: template function must be static\n";
    if (line < 7)
      elevenErrors +=
          eleven + ":" + std::to_string(line) + ":1: error: template must return error type: int\n";
  }
  struct Case {
    std::string path;
    int expectedStatus;
    std::string expectedOut;
  };
  // The expected texts show two shapes of line: with a position, FILE:LINE:COLUMN, and without
  // one, FILE alone, for problems such as a missing input file that belong to no place in the
  // template.
  const Case cases[] = {
      {valid, 0, ""},
      {badParameter, 1,
       badParameter + ":2:1: error: template function must be static\n" + badParameter +
           ":2:19: error: invalid parameter declaration\n" + badParameter +
           ": error: unable to continue\n"},
      {broken, 1,
       broken + ":4:1: error: template function must be static\n" + broken +
           ":7:1: error: template must return error type: int\n" + broken +
           ":9:21: error: missing prototype for Clip\n"},
      {missing, 1, missing + ": error: couldn't find input file: " + missing + "\n"},
      // Warnings never change the exit status.
      {warnings, 0,
       warnings +
           ":2:6: warning: unknown directive \"ERROR_LABLE\" is ignored; did you mean "
           "\"ERROR_LABEL\"?\n" +
           warnings +
           ":6:62: warning: unknown directive \"OTU\" is ignored; did you mean \"OUT\"?\n" +
           warnings +
           ":9:9: warning: \"return\" in the inline template Clear: its code is copied into the "
           "generated function, which returns the error type, so leaving early skips the "
           "remaining steps and their clean-up\n"},
      {eleven, 1,
       elevenErrors + eleven +
           ": note: stopped after 11 errors, more than the limit of 10; fix these and check "
           "again\n"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.path);
    // Both spellings of the option are tried, once before and once after the path. The second
    // matters because the argument takes several words: the option must not be swallowed as
    // another template.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"check", "--format=gcc", testCase.path},
          std::vector<std::string>{"check", testCase.path, "--format", "gcc"}}) {
      const ProgramRun run = runCodegen(arguments);
      EXPECT_EQ(run.exitStatus, testCase.expectedStatus);
      EXPECT_EQ(run.out, testCase.expectedOut);
      EXPECT_EQ(run.err, "");
    }
  }
}

// Every occurrence of `path` in `text` as "MODULE", since the build folder varies.
std::string withPathAsModule(std::string text, const std::string& path) {
  // The search resumes where the replacement begins, so `path` must be neither empty nor part of
  // the word MODULE, or the loop would find it again without end. Module paths of the build meet
  // this.
  for (size_t at = text.find(path); at != std::string::npos; at = text.find(path, at)) {
    text.replace(at, path.size(), "MODULE");
  }
  return text;
}

TEST(CommandLineTest, GeneratorsListsWhatTheModuleRegistered) {
  const std::string module = builtModulePath();
  // --module is a global option: before the command or after its arguments.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"generators"},
        std::vector<std::string>{"--module", module, "generators"},
        std::vector<std::string>{"generators", "--module", module}}) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const ProgramRun run = runCodegen(arguments);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    // The path is replaced before the comparison; the golden file would otherwise hold for one
    // build folder only.
    orvek_testing::expectMatchesGolden(withPathAsModule(run.out, module),
                                       "testdata/host/generators.txt");
  }
}

TEST(CommandLineTest, AModuleThatCannotBeLoadedEndsEveryCommandWithOne) {
  const std::string example = sourcePath("examples/acquire.c");
  const std::string task = sourcePath("testdata/host/generate/chain.json");
  const std::vector<std::vector<std::string>> commands = {
      {"check", example}, {"check", "--format=gcc", example},
      {"dump", example},  {"generate", task, "--stdout"},
      {"generators"},
  };
  const std::string library = builtTaskLibraryPath();
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> environment;
    std::string expectedError;
  };
  const Case cases[] = {
      {{"--module", "/nonexistent"},
       {},
       "orvek-codegen: error: cannot load the module '/nonexistent' (named by --module): No such "
       "file or directory\n"},
      {{},
       {"ORVEK_MODULE=/nonexistent"},
       "orvek-codegen: error: cannot load the module '/nonexistent' (named by $ORVEK_MODULE): No "
       "such file or directory\n"},
      {{"--module", library},
       {},
       "orvek-codegen: error: the module '" + library +
           "' (named by --module) does not export hbwRegister\n"},
  };
  for (const Case& testCase : cases) {
    for (const std::vector<std::string>& command : commands) {
      std::vector<std::string> arguments = testCase.options;
      arguments.insert(arguments.end(), command.begin(), command.end());
      SCOPED_TRACE(testing::PrintToString(arguments) +
                   testing::PrintToString(testCase.environment));
      const ProgramRun run = runCodegen(arguments, testCase.environment);
      EXPECT_EQ(run.exitStatus, 1);
      EXPECT_EQ(run.err, testCase.expectedError);
      EXPECT_EQ(run.out, "");
    }
  }
}

TEST(CommandLineTest, TheOptionComesBeforeTheEnvironment) {
  const std::string example = sourcePath("examples/acquire.c");
  const std::string module = builtModulePath();
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
  };
  // In the first case the variable names a module that cannot be loaded, so success proves that
  // the option won. In the last case both are empty, and success means that the search went on to
  // the module beside the program.
  const Case cases[] = {
      {{"--module", module, "check", example}, {"ORVEK_MODULE=/nonexistent"}},
      {{"check", example}, {"ORVEK_MODULE=" + module}},
      // An empty value counts as none.
      {{"--module", "", "check", example}, {"ORVEK_MODULE="}},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testing::PrintToString(testCase.arguments) +
                 testing::PrintToString(testCase.environment));
    const ProgramRun run = runCodegen(testCase.arguments, testCase.environment);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, "No parse errors\n");
    EXPECT_EQ(run.err, "");
  }
}

TEST(CommandLineTest, WithoutOptionOrEnvironmentTheModuleIsBesideTheProgram) {
  const ScratchFolder folder;
  const std::string program = folder.file("orvek-codegen");
  // A copy in an otherwise empty folder is needed because the built program has its module beside
  // it. It also shows that the search starts from the program that runs, not from the build
  // folder.
  std::filesystem::copy_file(ORVEK_CODEGEN_PATH, program);
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);

  const ProgramRun alone = runWithoutModuleVariable(program, {"generators"});
  EXPECT_EQ(alone.exitStatus, 1);
  // The message names the path that was tried, inside the scratch folder, and the third possible
  // origin, "beside the program".
  EXPECT_EQ(alone.err, "orvek-codegen: error: cannot load the module '" +
                           folder.file("OrvekCodeGen.hbw") +
                           "' (beside the program): No such file or directory\n");
  EXPECT_EQ(alone.out, "");

  // The module finds the framework library beside itself.
  std::filesystem::copy_file(builtModulePath(), folder.file("OrvekCodeGen.hbw"));
  // The library must be copied too, under the name the module looks for; with the module alone,
  // the run below could not load it.
  std::filesystem::copy_file(builtTaskLibraryPath(), folder.file("libhbwTask.so"));
  const ProgramRun withModule = runWithoutModuleVariable(program, {"generators"});
  EXPECT_EQ(withModule.exitStatus, 0);
  EXPECT_EQ(withModule.err, "");
  // The golden file is the one used for the built module, so the copy must list the same package
  // and generators once its path is replaced.
  orvek_testing::expectMatchesGolden(
      withPathAsModule(withModule.out, folder.file("OrvekCodeGen.hbw")),
      "testdata/host/generators.txt");
}

}  // namespace
