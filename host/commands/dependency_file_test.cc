#include "host/commands/dependency_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/golden.h"
#include "testsupport/program_run.h"

namespace OrvekHost {
namespace {

using orvek_testing::ScratchFolder;

TEST(DependencyFileTest, RulesEscapeWhatMakeWouldReadOtherwise) {
  struct Case {
    std::vector<std::string> targets;
    std::vector<std::string> prerequisites;
    std::string expected;
  };
  const Case cases[] = {
      {{"out/x.c", "out/x.h"},
       {"task.json", "lib/t.c", "lib/t.lut"},
       "out/x.c out/x.h: task.json lib/t.c lib/t.lut\n"},
      {{"my out/x.c", "my out/x.h"},
       {"a task.json", "lib\tdir/t.c"},
       "my\\ out/x.c my\\ out/x.h: a\\ task.json lib\\\tdir/t.c\n"},
      {{"$HOME/x.c"}, {"cost$$.json"}, "$$HOME/x.c: cost$$$$.json\n"},
      {{"#1/x.c"}, {"issue#2.json"}, "\\#1/x.c: issue\\#2.json\n"},
      // Backslashes are doubled only where they stand before a space; a
      // backslash anywhere else, also before '#', means itself.
      {{"a\\ b.c"}, {"c\\\\ d", "e\\f", "g\\#h"}, "a\\\\\\ b.c: c\\\\\\\\\\ d e\\f g\\\\#h\n"},
      {{"x.c"}, {}, "x.c:\n"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.expected);
    EXPECT_EQ(dependencyRule(testCase.targets, testCase.prerequisites), testCase.expected);
  }
}

// Make and Ninja read a backslash before the space or line end that follows
// a word differently, so a path may not end in one.
TEST(DependencyFileTest, APathWithALineBreakOrEndingInABackslashIsRefused) {
  for (const std::string path : {"two\nlines.c", "cr\r.c", "tail\\"}) {
    SCOPED_TRACE(path);
    EXPECT_THROW(dependencyRule({"x.c"}, {path}), DependencyFileError);
  }
}

TEST(DependencyFileTest, InputsAreTheTaskTheTemplateAndTheTableWhenThereIsOne) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.path().empty());
  std::filesystem::create_directory(folder.file("with table"));
  std::filesystem::create_directory(folder.file("without"));
  folder.write("with table/t.c", "");
  folder.write("with table/t.lut", "");
  folder.write("without/t.c", "");
  std::filesystem::create_directory(folder.file("lib"));
  folder.write("lib/t.tpl.lut", "");
  struct Case {
    std::string templatePath;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {folder.file("with table/t.c"),
       {"task.json", folder.file("with table/t.c"), folder.file("with table/t.lut")}},
      // Neither a missing table nor the folder it would go into.
      {folder.file("without/t.c"), {"task.json", folder.file("without/t.c")}},
      {"t.c", {"task.json", "t.c"}},
      // The table is the template's path with its last ".c" taken out and
      // ".lut" added.
      {folder.file("lib.c/t.tpl"),
       {"task.json", folder.file("lib.c/t.tpl"), folder.file("lib/t.tpl.lut")}},
      {"lib/template", {"task.json", "lib/template"}},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.templatePath);
    EXPECT_EQ(generationInputs("task.json", testCase.templatePath), testCase.expected);
  }
}

// The same rules as Ninja reads them: the paths it records, and whether a
// changed input makes it build again.
TEST(DependencyFileTest, NinjaReadsThePathsAsWritten) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string odd = "a b$c#d\\ e\\f";
  std::filesystem::create_directory(folder.file(odd));
  folder.write(odd + "/t.c", "");
  folder.write(odd + "/t.lut", "");
  folder.write("task 1.json", "");
  folder.write("dep.d",
               dependencyRule({"out.c", "out.h"}, {"task 1.json", odd + "/t.c", odd + "/t.lut"}));
  folder.write("build.ninja",
               "rule generate\n"
               "  command = touch out.c out.h\n"
               "  depfile = dep.d\n"
               "  deps = gcc\n"
               "build out.c out.h: generate\n");
  const auto ninja = [&folder](const std::vector<std::string>& arguments) {
    orvek_testing::RunOptions options;
    options.workingDirectory = folder.path();
    return orvek_testing::runProgram(ORVEK_NINJA_PROGRAM, arguments, options);
  };
  ASSERT_EQ(ninja({}).exitStatus, 0);
  const orvek_testing::ProgramRun deps = ninja({"-t", "deps", "out.c"});
  EXPECT_EQ(deps.exitStatus, 0);
  const std::string recorded = "    task 1.json\n    " + odd + "/t.c\n    " + odd + "/t.lut\n";
  EXPECT_NE(deps.out.find(recorded), std::string::npos) << deps.out;

  EXPECT_EQ(ninja({}).out, "ninja: no work to do.\n");
  // Ninja compares modification times; put the template clearly after the outputs.
  const auto later =
      std::filesystem::last_write_time(folder.file("out.c")) + std::chrono::seconds(5);
  std::filesystem::last_write_time(folder.file(odd + "/t.c"), later);
  EXPECT_EQ(ninja({}).out, "[1/1] touch out.c out.h\n");
}

// The dependency file is the rule's own output: rewritten on every run, it is
// dated after its inputs even when its content stays.
TEST(DependencyFileTest, TheFileIsWrittenAndDatedNowOnEveryRun) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string path = folder.file("x d");
  ASSERT_EQ(writeDependencyFile(path, {"task.json", "t.c"}), 0);
  EXPECT_EQ(orvek_testing::readBytes(path), makeEscaped(path) + ": task.json t.c\n");
  const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(path, past);
  ASSERT_EQ(writeDependencyFile(path, {"task.json", "t.c"}), 0);
  EXPECT_GT(std::filesystem::last_write_time(path), past + std::chrono::minutes(59));
  EXPECT_EQ(writeDependencyFile(folder.file("missing/x.d"), {"task.json"}), ENOENT);
}

}  // namespace
}  // namespace OrvekHost
