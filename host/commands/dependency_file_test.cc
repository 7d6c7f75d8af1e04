#include "host/commands/dependency_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
      {{"my out/x.c", "my out/x.h"}, {"a task.json"}, "my\\ out/x.c my\\ out/x.h: a\\ task.json\n"},
      {{"$HOME/x.c"}, {"cost$$.json"}, "$$HOME/x.c: cost$$$$.json\n"},
      {{"#1/x.c"}, {"issue#2.json"}, "\\#1/x.c: issue\\#2.json\n"},
      {{"c:/x.c"}, {"d:/t.c"}, "c\\:/x.c: d\\:/t.c\n"},
      // '%' makes a target a pattern; a prerequisite takes it as it is.
      {{"50%/x.c"}, {"50%/t.c"}, "50\\%/x.c: 50%/t.c\n"},
      // Backslashes are doubled only where they stand before a space; a
      // backslash anywhere else means itself.
      {{"a\\ b.c"}, {"c\\\\ d", "e\\f", "g]h"}, "a\\\\\\ b.c: c\\\\\\\\\\ d e\\f g]h\n"},
      {{"x.c"}, {}, "x.c:\n"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.expected);
    EXPECT_EQ(dependencyRule(testCase.targets, testCase.prerequisites), testCase.expected);
  }
}

// What Make and Ninja would read differently, with no escape that both
// undo, cannot be written.
TEST(DependencyFileTest, APathThatMakeAndNinjaReadDifferentlyIsRefused) {
  const struct {
    std::string path;
    std::string why;
  } cases[] = {
      {"two\nlines.c", "holds a line break, which a dependency file cannot hold"},
      {"cr\r.c", "holds a line break, which a dependency file cannot hold"},
      {"tail\\", "ends in a backslash, which Make and Ninja read differently"},
      {"a\tb.c", "holds a tab, which Ninja cannot read back"},
      {"sc[a]le.c", "holds '[', which Make and Ninja read differently"},
      {"sc*ale.c", "holds '*', which Make and Ninja read differently"},
      {"sc?ale.c", "holds '?', which Make and Ninja read differently"},
      {"a=b.c", "holds '=', which Make and Ninja read differently"},
      {"it's.c", "holds ''', which Make and Ninja read differently"},
      {"g\\#h.c", "holds a backslash before '#', which Make and Ninja read differently"},
      {"g\\:h.c", "holds a backslash before ':', which Make and Ninja read differently"},
      {"g\\$h.c", "holds a backslash before '$', which Make and Ninja read differently"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      dependencyRule({"x.c"}, {c.path});
      ADD_FAILURE() << "not refused";
    } catch (const DependencyFileError& error) {
      EXPECT_EQ(std::string(error.what()), "the path '" + c.path + "' " + c.why);
    }
  }
}

TEST(DependencyFileTest, InputsAreTheTaskTheTemplateAndTheTableOrItsFolder) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.path().empty());
  std::filesystem::create_directory(folder.file("with table"));
  std::filesystem::create_directory(folder.file("without"));
  folder.write("with table/t.c", "");
  folder.write("with table/t.lut", "");
  folder.write("without/t.c", "");
  struct Case {
    std::string templatePath;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {folder.file("with table/t.c"),
       {"task.json", folder.file("with table/t.c"), folder.file("with table/t.lut")}},
      // A table added later changes the folder it goes into.
      {folder.file("without/t.c"),
       {"task.json", folder.file("without/t.c"), folder.file("without")}},
      {"t.c", {"task.json", "t.c", "."}},
      {"/t.c", {"task.json", "/t.c", "/"}},
      // The table is the template's path with its last ".c" made ".lut".
      {"lib.c/t.tpl", {"task.json", "lib.c/t.tpl", "lib"}},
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
  folder.write("task 1.json", "");
  folder.write("dep.d",
               dependencyRule({"out.c", "out.h"}, {"task 1.json", odd + "/t.c", folder.file(odd)}));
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
  const std::string recorded =
      "    task 1.json\n    " + odd + "/t.c\n    " + folder.file(odd) + "\n";
  EXPECT_NE(deps.out.find(recorded), std::string::npos) << deps.out;

  EXPECT_EQ(ninja({}).out, "ninja: no work to do.\n");
  // Ninja compares modification times; put the template clearly after the outputs.
  const auto later =
      std::filesystem::last_write_time(folder.file("out.c")) + std::chrono::seconds(5);
  std::filesystem::last_write_time(folder.file(odd + "/t.c"), later);
  EXPECT_EQ(ninja({}).out, "[1/1] touch out.c out.h\n");
}

}  // namespace
}  // namespace OrvekHost
