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

// Every character of the table that the rules escape or keep, in a target
// and in the task's folder (so in the task, the template and the table),
// read back exactly by GNU Make and by Ninja.
TEST(DependencyFileTest, MakeAndNinjaReadBackEveryPathOfTheRule) {
  struct Name {
    std::string character;
    std::string inNinja;  // as a build.ninja writes it in a path
  };
  const Name names[] = {{" ", "$ "}, {"#", "#"}, {"$", "$$"},  {"%", "%"},
                        {":", "$:"}, {"]", "]"}, {"\\", "\\"}, {"\\ ", "\\$ "},
                        {"!", "!"},  {"~", "~"}, {"@", "@"},   {"\xC3\xA9", "\xC3\xA9"}};
  for (const Name& name : names) {
    SCOPED_TRACE("'" + name.character + "'");
    const ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string inputs = "in" + name.character + "dir";
    std::filesystem::create_directory(folder.file(inputs));
    folder.write(inputs + "/task.json", "{}");
    folder.write(inputs + "/t.c", "");
    folder.write(inputs + "/t.lut", "");
    const std::vector<std::string> targets = {"o" + name.character + "ut.c",
                                              "o" + name.character + "ut.h"};
    for (const std::string& target : targets)
      folder.write(target, "");
    // As generationInputs names them, relative to the folder make and ninja run in.
    const std::vector<std::string> prerequisites = {inputs + "/task.json", inputs + "/t.c",
                                                    inputs + "/t.lut"};
    folder.write("rule.d", dependencyRule(targets, prerequisites));

    orvek_testing::RunOptions options;
    options.workingDirectory = folder.path();
    // Make: the files it considers for the first target, its debug output
    // quoting each name whole.
    folder.write("Makefile", "include rule.d\n");
    const orvek_testing::ProgramRun make =
        orvek_testing::runProgram(ORVEK_MAKE_PROGRAM, {"-d", "-n", targets[0]}, options);
    EXPECT_EQ(make.exitStatus, 0) << make.err;
    std::vector<std::string> considered;
    const std::string mark = "Considering target file '";
    for (size_t at = make.out.find(mark); at != std::string::npos;
         at = make.out.find(mark, at + 1)) {
      const size_t start = at + mark.size();
      const std::string file = make.out.substr(start, make.out.find("'.\n", start) - start);
      if (file != "Makefile" && file != "rule.d")
        considered.push_back(file);
    }
    std::vector<std::string> expected = {targets[0]};
    expected.insert(expected.end(), prerequisites.begin(), prerequisites.end());
    EXPECT_EQ(considered, expected) << make.out;

    // Ninja: the dependencies it records from the rule.
    const auto inNinja = [&name](const std::string& path) {
      std::string written;
      for (size_t i = 0; i < path.size();) {
        if (path.compare(i, name.character.size(), name.character) == 0) {
          written += name.inNinja;
          i += name.character.size();
        } else {
          written += path[i++];
        }
      }
      return written;
    };
    folder.write("build.ninja",
                 "rule generate\n  command = cp rule.d out.d\n  depfile = out.d\n"
                 "  deps = gcc\nbuild " +
                     inNinja(targets[0]) + " " + inNinja(targets[1]) + ": generate\n");
    const orvek_testing::ProgramRun build =
        orvek_testing::runProgram(ORVEK_NINJA_PROGRAM, {}, options);
    ASSERT_EQ(build.exitStatus, 0) << build.out;
    const orvek_testing::ProgramRun deps =
        orvek_testing::runProgram(ORVEK_NINJA_PROGRAM, {"-t", "deps", targets[0]}, options);
    std::string recorded;
    for (const std::string& prerequisite : prerequisites)
      recorded += "    " + prerequisite + "\n";
    EXPECT_NE(deps.out.find(": #deps 3, "), std::string::npos) << deps.out;
    EXPECT_NE(deps.out.find(recorded), std::string::npos) << deps.out;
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
