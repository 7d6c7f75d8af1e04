// Runs the built orvek-codegen program and checks its output streams and
// exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/parse_dump.h"
#include "frontend/template_check.h"
#include "host/commands/dump_json.h"
#include "host/commands/json_document.h"
#include "host/commands/svg_rendering.h"
#include "host/commands/task_graph.h"
#include "host/task/task_file.h"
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
  CCodeGenerator::parseFileAndReport(path, text);
  return text.str();
}

std::string expectedDumpText(const std::string& path) {
  std::ostringstream text;
  CCodeGenerator::parseFileAndDisplayResults(path, text);
  return text.str();
}

// The line of a help text that shows how the command is called.
std::string usageLine(const std::string& help) {
  std::istringstream lines(help);
  std::string line;
  while (std::getline(lines, line)) {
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
      {{"dump", example, "extra.c"},
       "orvek-codegen: error: unexpected argument 'extra.c'; try 'orvek-codegen dump --help'\n"},
      {{"graph"}, "orvek-codegen: error: TASK is required; try 'orvek-codegen graph --help'\n"},
      {{"graph", "a.json", "b.json"},
       "orvek-codegen: error: unexpected argument 'b.json'; try 'orvek-codegen graph --help'\n"},
      {{"check", "-q", example},
       "orvek-codegen: error: unknown option '-q'; try 'orvek-codegen check --help'\n"},
      {{"check", "--format=xml", example},
       "orvek-codegen: error: --format: unknown format 'xml' (use text, gcc or json); try "
       "'orvek-codegen check --help'\n"},
      {{"check", example, "--format"},
       "orvek-codegen: error: --format: 1 required FORMAT missing; try 'orvek-codegen check "
       "--help'\n"},
      {{"dump", "--format=gcc", example},
       "orvek-codegen: error: --format: unknown format 'gcc' (use text or json); try "
       "'orvek-codegen dump --help'\n"},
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
      {{"check", "--help"}, "Usage: orvek-codegen check [OPTIONS] TEMPLATE..."},
      {{"check", "x.c", "--help"}, "Usage: orvek-codegen check [OPTIONS] TEMPLATE..."},
      {{"graph", "--help"}, "Usage: orvek-codegen graph [OPTIONS] TASK"},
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

// The help says what the program does: where the module is looked for, every
// exit status, and that check takes several templates.
TEST(CommandLineTest, HelpSaysWhatTheProgramDoes) {
  const struct {
    std::vector<std::string> arguments;
    std::string phrase;
  } cases[] = {
      {{"--help"}, "default $ORVEK_MODULE (an empty value counts as none)"},
      {{"--help"}, "else in lib/orvek-codegen/ beside the program's folder"},
      {{"--help"}, "2 usage error, a task file that cannot be read or is\nnot a valid task"},
      {{"--help"}, "check                       Parse template files"},
      {{"check", "--help"}, "Parse template files and report whether each is valid"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testing::PrintToString(testCase.arguments));
    const ProgramRun run = runCodegen(testCase.arguments);
    EXPECT_NE(run.out.find(testCase.phrase), std::string::npos) << run.out;
  }
}

// check and dump print exactly what the library's entry points print.
TEST(CommandLineTest, CheckAndDumpPrintTheParserOutput) {
  struct Case {
    std::string path;
    int expectedStatus;
  };
  const Case cases[] = {
      {sourcePath("examples/acquire.c"), 0},
      {sourcePath("examples/broken.c"), 1},
      {sourcePath("testdata/host/bad_parameter.c"), 1},
      {sourcePath("testdata/host/no_such_template.c"), 1},
      {sourcePath("testdata/host/warnings.c"), 0},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.path);
    const ProgramRun check = runCodegen({"check", testCase.path});
    EXPECT_EQ(check.exitStatus, testCase.expectedStatus);
    EXPECT_EQ(check.out, expectedCheckText(testCase.path));
    EXPECT_EQ(check.err, "");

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
  const Case cases[] = {
      // The sample template lets a task copy an output array with memcpy.
      {valid, 0,
       valid + ":52:32: warning: the generated function copies the output array \"samples\" with "
               "memcpy, since it has an ARRAY_SIZE, but the template does not include <string.h>, "
               "which declares memcpy\n"},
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
           ": warning: the template has no ERROR_LABEL directive, which generation needs, so no "
           "step can be generated from it\n" +
           warnings +
           ":1:51: warning: ERROR_MACRO names \"check\", which neither the template nor a header "
           "beside it declares; the generated function uses it, so another header must\n" +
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

// check takes several templates; each format prints the reports one after the
// other, and the exit status is 1 if any template has errors.  In the text
// format each report is named: "No parse errors" gets the file's name in
// front, the report of errors starts with it.
TEST(CommandLineTest, CheckTakesSeveralTemplates) {
  const std::string valid = sourcePath("examples/acquire.c");
  const std::string broken = sourcePath("examples/broken.c");
  const std::string warnings = sourcePath("testdata/host/warnings.c");
  struct Case {
    std::vector<std::string> paths;
    int expectedStatus;
  };
  const Case cases[] = {
      {{valid, warnings}, 0},
      {{valid, broken, warnings}, 1},
      {{broken, valid}, 1},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testing::PrintToString(testCase.paths));
    std::string text;
    std::string gcc;
    for (const std::string& path : testCase.paths) {
      const std::string alone = expectedCheckText(path);
      text += (alone == "No parse errors\n" ? path + ":\n" : "") + alone;
      gcc += runCodegen({"check", "--format=gcc", path}).out;
    }
    std::vector<std::string> arguments = {"check"};
    arguments.insert(arguments.end(), testCase.paths.begin(), testCase.paths.end());
    const ProgramRun textRun = runCodegen(arguments);
    EXPECT_EQ(textRun.exitStatus, testCase.expectedStatus);
    EXPECT_EQ(textRun.out, text);
    EXPECT_EQ(textRun.err, "");

    arguments.insert(arguments.begin() + 1, "--format=gcc");
    const ProgramRun gccRun = runCodegen(arguments);
    EXPECT_EQ(gccRun.exitStatus, testCase.expectedStatus);
    EXPECT_EQ(gccRun.out, gcc);
    EXPECT_EQ(gccRun.err, "");

    arguments[1] = "--format=json";
    const ProgramRun jsonRun = runCodegen(arguments);
    EXPECT_EQ(jsonRun.exitStatus, testCase.expectedStatus);
    nlohmann::json all = nlohmann::json::array();
    for (const std::string& path : testCase.paths) {
      for (const nlohmann::json& record :
           nlohmann::json::parse(runCodegen({"check", "--format=json", path}).out)) {
        all.push_back(record);
      }
    }
    EXPECT_EQ(nlohmann::json::parse(jsonRun.out), all);
  }
}

// The JSON records are the lines of the gcc format, field by field, and the
// errors are those of the text format, at the same places.
TEST(CommandLineTest, JsonDiagnosticsAreTheTextOnes) {
  for (const std::string relative :
       {"examples/acquire.c", "examples/broken.c", "testdata/host/bad_parameter.c",
        "testdata/host/no_such_template.c", "testdata/host/warnings.c",
        "testdata/frontend/eleven_errors.c", "testdata/frontend/lexical_after_errors.c"}) {
    const std::string path = sourcePath(relative);
    SCOPED_TRACE(path);
    const ProgramRun json = runCodegen({"check", "--format=json", path});
    const ProgramRun gcc = runCodegen({"check", "--format=gcc", path});
    const ProgramRun text = runCodegen({"check", path});
    EXPECT_EQ(json.exitStatus, gcc.exitStatus);
    EXPECT_EQ(json.err, "");
    const nlohmann::json records = nlohmann::json::parse(json.out);
    ASSERT_TRUE(records.is_array());

    std::string gccFromJson;
    std::string textLinesFromJson;
    for (const nlohmann::json& record : records) {
      EXPECT_EQ(record["file"], path);
      gccFromJson += record["file"].get<std::string>();
      const bool positioned = !record["line"].is_null();
      EXPECT_EQ(positioned, !record["column"].is_null());
      if (positioned) {
        gccFromJson += ":" + std::to_string(record["line"].get<int>()) + ":" +
                       std::to_string(record["column"].get<int>());
      }
      gccFromJson += ": " + record["severity"].get<std::string>() + ": " +
                     record["message"].get<std::string>() + "\n";
      if (record["severity"] == "error") {
        textLinesFromJson +=
            (positioned ? "line " + std::to_string(record["line"].get<int>()) + ", column " +
                              std::to_string(record["column"].get<int>()) + ": "
                        : std::string()) +
            record["message"].get<std::string>() + "\n";
      }
    }
    EXPECT_EQ(gccFromJson, gcc.out);
    // The text report of a template with errors: the file's line, then one
    // line per error.
    if (text.exitStatus != 0) {
      EXPECT_EQ(path + ":\n" + textLinesFromJson, text.out);
    } else {
      EXPECT_EQ(textLinesFromJson, "");
    }
  }
}

// The program prints the document the library writes, and its exit status
// says whether the template is valid; the text dump stays as it was (see
// CheckAndDumpPrintTheParserOutput).
TEST(CommandLineTest, DumpPrintsTheJsonDocument) {
  for (const auto& [relative, status] : std::vector<std::pair<std::string, int>>{
           {"examples/acquire.c", 0}, {"examples/broken.c", 1}}) {
    const std::string path = sourcePath(relative);
    SCOPED_TRACE(path);
    const CCodeGenerator::CheckedTemplate checked = CCodeGenerator::checkTemplate(path);
    const ProgramRun run = runCodegen({"dump", "--format=json", path});
    EXPECT_EQ(run.exitStatus, status);
    EXPECT_EQ(run.out, OrvekHost::dumpJsonText(path, checked));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(nlohmann::json::parse(run.out)["valid"], status == 0);
  }
}

// The version that CMakeLists.txt gives the project: the digits and dots
// after " VERSION " on its project() line.  Read without std::regex, which
// GCC 12 warns about in sanitizer builds.
std::string projectVersion() {
  std::ifstream file(sourcePath("CMakeLists.txt"));
  const std::string marker = " VERSION ";
  std::string line;
  while (std::getline(file, line)) {
    const size_t at = line.find(marker);
    if (line.rfind("project(", 0) != 0 || at == std::string::npos)
      continue;
    const size_t begin = at + marker.size();
    return line.substr(begin, line.find_first_not_of("0123456789.", begin) - begin);
  }
  return "";
}

TEST(CommandLineTest, VersionShowsTheProgramsAndTheModules) {
  const std::string version = projectVersion();
  ASSERT_FALSE(version.empty()) << "no VERSION on the project() line of CMakeLists.txt";
  const std::string module = builtModulePath();
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--version"},
        std::vector<std::string>{"--module", module, "--version"},
        std::vector<std::string>{"--version", "--module", module}}) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const ProgramRun run = runCodegen(arguments);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, "orvek-codegen " + version + "\nmodule: " + module +
                           "\nframework build version: 2.3.0\n");
    EXPECT_EQ(run.err, "");
  }
  // Without a module the program's version is still shown.
  const ProgramRun alone = runCodegen({"--module", "/nonexistent", "--version"});
  EXPECT_EQ(alone.exitStatus, 0);
  EXPECT_EQ(alone.out, "orvek-codegen " + version + "\n");
  EXPECT_EQ(alone.err,
            "orvek-codegen: warning: cannot load the module '/nonexistent' (named by --module): No "
            "such file or directory; its framework build version is unknown\n");
}

TEST(CommandLineTest, GraphPrintsTheTasksDot) {
  const std::string task = sourcePath("examples/daq/acquire.json");
  const ProgramRun run = runCodegen({"graph", task});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.out, OrvekHost::taskGraphDot(*OrvekHost::TaskFile::read(task)));
  EXPECT_EQ(run.err, "");

  const ProgramRun missing = runCodegen({"graph", sourcePath("testdata/host/no_such_task.json")});
  EXPECT_EQ(missing.exitStatus, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err.rfind("orvek-codegen: error: ", 0), 0u) << missing.err;
}

// Runs the program with the search path `path` alone (the test's own would
// stand beside it otherwise).
ProgramRun runCodegenWithSearchPath(const std::string& path,
                                    const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {"PATH=" + path, ORVEK_CODEGEN_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return runWithoutModuleVariable("/usr/bin/env", words);
}

// A folder on the search path that holds only `dot`, a shell script with
// `body`: the program finds no other dot than that one.
std::string folderWithDot(const ScratchFolder& folder, const std::string& body) {
  std::filesystem::create_directory(folder.file("bin"));
  const std::string script = folder.file("bin/dot");
  std::ofstream(script) << "#!/bin/sh\n" << body;
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return folder.file("bin");
}

TEST(CommandLineTest, GraphRendersSvgThroughDot) {
  const std::string task = sourcePath("examples/daq/acquire.json");
  const ScratchFolder folder;
  const std::string svg = folder.file("acquire.svg");

  // Without dot on the search path the message says how to install it.
  const ProgramRun absent = runCodegenWithSearchPath(folder.path(), {"graph", task, "--svg", svg});
  EXPECT_EQ(absent.exitStatus, 1);
  EXPECT_EQ(absent.out, "");
  EXPECT_EQ(absent.err, "orvek-codegen: error: cannot render '" + svg +
                            "': Graphviz's dot is not on the search path; install Graphviz (on "
                            "Debian: sudo apt-get install graphviz), or leave out --svg to print "
                            "the DOT text\n");
  EXPECT_FALSE(orvek_testing::fileExists(svg));

  // dot is given -Tsvg and the DOT text, and what it prints becomes the file.
  const std::string fake = folderWithDot(folder, "echo \"$1\"\n/bin/cat \"$2\"\n");
  const ProgramRun rendered = runCodegenWithSearchPath(fake, {"graph", task, "--svg", svg});
  EXPECT_EQ(rendered.exitStatus, 0);
  EXPECT_EQ(rendered.out, "wrote " + svg + "\n");
  EXPECT_EQ(rendered.err, "");
  EXPECT_EQ(orvek_testing::readBytes(svg),
            "-Tsvg\n" + OrvekHost::taskGraphDot(*OrvekHost::TaskFile::read(task)));

  // A dot that fails leaves the file as it was.
  std::ofstream(fake + "/dot") << "#!/bin/sh\necho 'syntax error' >&2\nexit 3\n";
  const ProgramRun failed = runCodegenWithSearchPath(fake, {"graph", task, "--svg", svg});
  EXPECT_EQ(failed.exitStatus, 1);
  EXPECT_EQ(failed.err, "syntax error\norvek-codegen: error: cannot render '" + svg + "': " + fake +
                            "/dot exited with status 3\n");
  EXPECT_EQ(orvek_testing::readBytes(svg).rfind("-Tsvg\n", 0), 0u);
}

// With Graphviz installed, the real dot reads the graph, quotes and
// backslashes in its names included, and draws every node.
TEST(CommandLineTest, GraphvizRendersTheGraph) {
  if (OrvekHost::findOnSearchPath(OrvekHost::kDotProgram).empty())
    GTEST_SKIP() << "Graphviz's dot is not installed";
  const ScratchFolder folder;
  folder.write("task.json", R"({
    "functionName": "Say \"hi\"\\",
    "steps": [ { "template": "t.c", "function": "A\"\\", "values": { "v": "x\"\\\ny" } },
               { "template": "t.c", "function": "B",
                 "links": [ { "parameter": "p", "fromStep": 0, "from": "q\"" } ] } ],
    "inputs": [ { "name": "in\\", "step": 0, "parameter": "w" } ]
  })");
  const ProgramRun run =
      runCodegen({"graph", folder.file("task.json"), "--svg", folder.file("task.svg")});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string svg = orvek_testing::readBytes(folder.file("task.svg"));
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  for (const std::string text : {"0: A&quot;\\", "v = &quot;x\\&quot;\\\\\\ny&quot;", "1: B",
                                 "in\\", "q&quot; \xE2\x86\x92 p"}) {
    EXPECT_NE(svg.find(">" + text + "</text>"), std::string::npos) << text << "\n" << svg;
  }
}

// Every occurrence of `path` in `text` as "MODULE", since the build folder varies.
std::string withPathAsModule(std::string text, const std::string& path) {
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
    orvek_testing::expectMatchesGolden(withPathAsModule(run.out, module),
                                       "testdata/host/generators.txt");
  }
}

TEST(CommandLineTest, AModuleThatCannotBeLoadedEndsEveryCommandWithOne) {
  const std::string example = sourcePath("examples/acquire.c");
  const std::string task = sourcePath("testdata/host/generate/chain.json");
  const std::vector<std::vector<std::string>> commands = {
      {"check", example},
      {"check", "--format=gcc", example},
      {"check", "--format=json", example},
      {"dump", example},
      {"dump", "--format=json", example},
      {"generate", task, "--stdout"},
      {"generators"},
      {"graph", task},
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
  std::filesystem::copy_file(ORVEK_CODEGEN_PATH, program);
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);

  const ProgramRun alone = runWithoutModuleVariable(program, {"generators"});
  EXPECT_EQ(alone.exitStatus, 1);
  EXPECT_EQ(alone.err, "orvek-codegen: error: cannot load the module '" +
                           folder.file("OrvekCodeGen.hbw") +
                           "' (beside the program): No such file or directory\n");
  EXPECT_EQ(alone.out, "");

  // The module finds the framework library beside itself.
  std::filesystem::copy_file(builtModulePath(), folder.file("OrvekCodeGen.hbw"));
  std::filesystem::copy_file(builtTaskLibraryPath(), folder.file("libhbwTask.so"));
  const ProgramRun withModule = runWithoutModuleVariable(program, {"generators"});
  EXPECT_EQ(withModule.exitStatus, 0);
  EXPECT_EQ(withModule.err, "");
  orvek_testing::expectMatchesGolden(
      withPathAsModule(withModule.out, folder.file("OrvekCodeGen.hbw")),
      "testdata/host/generators.txt");
}

}  // namespace
