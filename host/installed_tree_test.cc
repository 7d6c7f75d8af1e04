// The program installed with `cmake --install` into a scratch prefix: it
// finds its module without any environment variable, also after the tree is
// moved, and a project built against the installed CMake package, or with
// plain Make and the dependency file, generates its code again exactly when
// an input changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/golden.h"
#include "testsupport/program_run.h"

namespace {

namespace fs = std::filesystem;
using orvek_testing::ProgramRun;
using orvek_testing::readBytes;
using orvek_testing::ScratchFolder;

// Runs a program without $ORVEK_MODULE, so that the installed program has to
// find its module itself.
ProgramRun run(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& workingDirectory = "") {
  orvek_testing::RunOptions options;
  options.withoutModuleVariable = true;
  options.mergeErrorIntoOut = true;
  options.workingDirectory = workingDirectory;
  return orvek_testing::runProgram(program, arguments, options);
}

// Installs this build into `prefix`.
void install(const std::string& prefix) {
  const ProgramRun installed =
      run(ORVEK_CMAKE_COMMAND, {"--install", ORVEK_BINARY_DIR, "--prefix", prefix});
  ASSERT_EQ(installed.exitStatus, 0) << installed.out;
}

std::string taskPath(const std::string& name) {
  return std::string(ORVEK_SOURCE_DIR) + "/testdata/host/generate/" + name;
}

// What the installed program says about its module, and the code it
// generates, which must be what the built program generates.
void expectWorkingProgram(const std::string& prefix) {
  const std::string program = prefix + "/bin/orvek-codegen";
  const ProgramRun generators = run(program, {"generators"});
  EXPECT_EQ(generators.exitStatus, 0) << generators.out;
  EXPECT_EQ(generators.out.substr(0, generators.out.find('\n')),
            "module: " + prefix + "/lib/orvek-codegen/OrvekCodeGen.hbw");

  const ScratchFolder output;
  const ProgramRun generated =
      run(program, {"generate", taskPath("chain.json"), "-o", output.file("chain.c")});
  EXPECT_EQ(generated.exitStatus, 0) << generated.out;
  const ProgramRun expected = run(
      ORVEK_CODEGEN_PATH, {"generate", taskPath("chain.json"), "-o", output.file("expected.c")});
  ASSERT_EQ(expected.exitStatus, 0) << expected.out;
  EXPECT_EQ(readBytes(output.file("chain.c")), readBytes(output.file("expected.c")));
  EXPECT_EQ(readBytes(output.file("chain.h")), readBytes(output.file("expected.h")));
}

TEST(InstalledTreeTest, TheProgramFindsItsModuleWhereverTheTreeIs) {
  const ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
  const std::string prefix = scratch.file("prefix");
  install(prefix);
  for (const std::string file :
       {"bin/orvek-codegen", "lib/orvek-codegen/OrvekCodeGen.hbw",
        "lib/orvek-codegen/libhbwTask.so", "share/man/man1/orvek-codegen.1",
        "share/bash-completion/completions/orvek-codegen",
        "lib/cmake/OrvekCodeGen/OrvekCodeGenConfig.cmake",
        "lib/cmake/OrvekCodeGen/OrvekCodeGenConfigVersion.cmake"}) {
    EXPECT_TRUE(fs::is_regular_file(prefix + "/" + file)) << file;
  }
  {
    SCOPED_TRACE("installed");
    expectWorkingProgram(prefix);
  }
  const std::string moved = scratch.file("elsewhere/moved prefix");
  fs::create_directory(scratch.file("elsewhere"));
  fs::rename(prefix, moved);
  {
    SCOPED_TRACE("moved");
    expectWorkingProgram(moved);
  }
}

// The Debian package that `cmake --build build --target package` makes,
// packed here into a scratch folder with the same CPack configuration,
// unpacked into a scratch root as dpkg would install it.
TEST(InstalledTreeTest, TheDebianPackageInstallsEverythingUnderUsrAndGenerates) {
  const ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
  const ProgramRun packed =
      run(ORVEK_CPACK_COMMAND, {"--config", std::string(ORVEK_BINARY_DIR) + "/CPackConfig.cmake",
                                "-B", scratch.file("packages")});
  ASSERT_EQ(packed.exitStatus, 0) << packed.out;
  std::vector<std::string> packages;
  for (const auto& entry : fs::directory_iterator(scratch.file("packages"))) {
    if (entry.path().extension() == ".deb")
      packages.push_back(entry.path().string());
  }
  ASSERT_EQ(packages.size(), 1u) << packed.out;
  EXPECT_EQ(fs::path(packages[0]).filename().string().rfind("orvek-codegen_1.0.0_", 0), 0u)
      << packages[0];

  const std::string root = scratch.file("root");
  const ProgramRun unpacked = run("/usr/bin/dpkg", {"-x", packages[0], root});
  ASSERT_EQ(unpacked.exitStatus, 0) << unpacked.out;
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_directory())
      files.push_back(fs::relative(entry.path(), root).string());
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{
                       "usr/bin/orvek-codegen",
                       "usr/lib/cmake/OrvekCodeGen/OrvekCodeGenConfig.cmake",
                       "usr/lib/cmake/OrvekCodeGen/OrvekCodeGenConfigVersion.cmake",
                       "usr/lib/orvek-codegen/OrvekCodeGen.hbw",
                       "usr/lib/orvek-codegen/libhbwTask.so",
                       "usr/share/bash-completion/completions/orvek-codegen",
                       "usr/share/man/man1/orvek-codegen.1",
                   }));
  expectWorkingProgram(root + "/usr");
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The modification time of a file.
fs::file_time_type modified(const std::string& path) {
  return fs::last_write_time(path);
}

// Waits until the clock is clearly past every modification time in
// `folders`, so that what happens next is dated after them, as it is when a
// user edits a file after a build.  File times come from a clock that may
// lag a tick (up to 10 ms) behind the one read here.
void waitPast(const std::vector<std::string>& folders) {
  fs::file_time_type latest = fs::file_time_type::min();
  for (const std::string& folder : folders) {
    latest = std::max(latest, fs::last_write_time(folder));
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      latest = std::max(latest, entry.last_write_time());
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (fs::file_time_type::clock::now() < latest + std::chrono::milliseconds(20) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// One way of building the consumer project: how to configure and build it,
// and what its output says when it generates, compiles or links.
struct BuildTool {
  std::string name;
  // CMake's generator; empty: plain Make with the project's Makefile.
  std::string cmakeGenerator;
  // For orvek_generate after TASK and OUTPUT.
  std::string generateArguments;
  std::string generating;          // in the output of a build that generates
  std::string compilingGenerated;  // ... that compiles the generated source
  std::vector<std::string> work;   // any of these: the build did something
  // Whether a build that generates unchanged files compiles nothing: Ninja
  // sees that the files kept their time, while CMake's Makefiles touch the
  // outputs of a command after it ran.
  bool unchangedOutputsCompileNothing;
};

// The paths that a dependency file's rule names, escapes undone.
std::vector<std::string> rulePaths(const std::string& rule) {
  std::vector<std::string> paths(1);
  for (size_t i = 0; i < rule.size(); ++i) {
    const char c = rule[i];
    if (c == '\\' && i + 1 < rule.size()) {
      paths.back() += rule[++i];
    } else if (c == ' ' || c == '\n' || c == ':') {
      if (!paths.back().empty())
        paths.emplace_back();
    } else if (c == '$' && i + 1 < rule.size() && rule[i + 1] == '$') {
      paths.back() += rule[++i];
    } else {
      paths.back() += c;
    }
  }
  if (paths.back().empty())
    paths.pop_back();
  return paths;
}

void PrintTo(const BuildTool& tool, std::ostream* out) {
  *out << tool.name;
}

class ProjectBuildTest : public testing::TestWithParam<BuildTool> {};

// After any build the next runs nothing: also after an input was touched
// without a change of the outputs, and after an unrelated file was added
// beside the template; an edit that changes the code generates once and
// compiles what uses it.
TEST_P(ProjectBuildTest, GeneratesExactlyWhenAnInputChangesAndThenRunsNothing) {
  const BuildTool& tool = GetParam();
  const ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
  // The package is used from a moved tree, so it must find the program from
  // its own place.
  install(scratch.file("installed"));
  const std::string prefix = scratch.file("moved");
  fs::rename(scratch.file("installed"), prefix);

  const std::string source = scratch.file("source");
  fs::copy(std::string(ORVEK_SOURCE_DIR) + "/testdata/install/consumer", source);
  const std::string build = scratch.file("build");
  fs::create_directory(build);
  if (!tool.cmakeGenerator.empty()) {
    std::vector<std::string> configure = {"-S", source, "-B", build, "-G", tool.cmakeGenerator};
    configure.push_back("-DCMAKE_PREFIX_PATH=" + prefix);
    configure.push_back("-DCONSUMER_GENERATE_ARGUMENTS=" + tool.generateArguments);
    if (tool.cmakeGenerator == "Ninja")
      configure.push_back("-DCMAKE_MAKE_PROGRAM=" + std::string(ORVEK_NINJA_PROGRAM));
    const ProgramRun configured = run(ORVEK_CMAKE_COMMAND, configure);
    ASSERT_EQ(configured.exitStatus, 0) << configured.out;
  }

  const std::string generatedSource = build + "/gen/scale_task.c";
  const std::string generatedHeader = build + "/gen/scale_task.h";
  // Before each edit, and before each build after an edit.
  const auto settle = [&source, &build] { waitPast({source, build}); };

  struct Build {
    std::string out;
    fs::file_time_type sourceTime;
    fs::file_time_type headerTime;
  };
  const auto buildNow = [&]() {
    const ProgramRun ran =
        tool.cmakeGenerator.empty()
            ? run(ORVEK_MAKE_PROGRAM,
                  {"--no-print-directory", "-f", source + "/Makefile", "SOURCE=" + source,
                   "ORVEK_CODEGEN=" + prefix + "/bin/orvek-codegen"},
                  build)
            : run(ORVEK_CMAKE_COMMAND, {"--build", build});
    EXPECT_EQ(ran.exitStatus, 0) << ran.out;
    return Build{ran.out, modified(generatedSource), modified(generatedHeader)};
  };
  const auto says = [](const Build& built, const std::string& phrase) {
    return built.out.find(phrase) != std::string::npos;
  };
  const auto consumerSays = [&build]() { return run(build + "/consumer", {}).out; };

  // The first build generates and compiles everything, with the line ends
  // asked for, into the folder it creates.
  const Build first = buildNow();
  EXPECT_TRUE(says(first, tool.generating)) << first.out;
  EXPECT_TRUE(says(first, tool.compilingGenerated)) << first.out;
  ASSERT_TRUE(fs::is_regular_file(generatedSource)) << first.out;
  const bool crLf = tool.generateArguments.find("CRLF") != std::string::npos ||
                    tool.generateArguments.find("--crlf") != std::string::npos;
  EXPECT_EQ(readBytes(generatedSource).find("\r\n") != std::string::npos, crLf);
  EXPECT_EQ(consumerSays(), "0 10\n");
  // The dependency file names the task, the template and nothing else: no
  // folder, no file that does not exist.
  const std::vector<std::string> named = rulePaths(readBytes(build + "/gen/scale_task.d"));
  ASSERT_EQ(named.size(), 3u) << readBytes(build + "/gen/scale_task.d");
  EXPECT_EQ(fs::path(named[1]).filename(), "scale.json");
  EXPECT_EQ(fs::path(named[2]).filename(), "scale.c");
  for (const std::string& path : named)
    EXPECT_TRUE(fs::is_regular_file(fs::path(build) / path)) << path;

  const auto expectNothingRun = [&](const Build& before, const char* when) {
    SCOPED_TRACE(when);
    const Build again = buildNow();
    for (const std::string& phrase : tool.work)
      EXPECT_FALSE(says(again, phrase)) << again.out;
    EXPECT_EQ(again.sourceTime, before.sourceTime);
    EXPECT_EQ(again.headerTime, before.headerTime);
    return again;
  };
  expectNothingRun(first, "after the first build");

  // Something that is no input of the generation, beside the template.
  settle();
  writeFile(source + "/notes.txt", "not an input\n");
  settle();
  expectNothingRun(first, "after a file was added beside the template");

  // An input touched but not changed: the code is generated again, the
  // files keep their time; the build after it runs nothing.
  for (const std::string input : {"scale.c", "scale.json"}) {
    SCOPED_TRACE(input);
    settle();
    fs::last_write_time(source + "/" + input, fs::file_time_type::clock::now());
    settle();
    const Build touched = buildNow();
    EXPECT_TRUE(says(touched, tool.generating)) << touched.out;
    if (tool.unchangedOutputsCompileNothing) {
      EXPECT_EQ(touched.sourceTime, first.sourceTime);
      EXPECT_EQ(touched.headerTime, first.headerTime);
      EXPECT_FALSE(says(touched, tool.compilingGenerated)) << touched.out;
    }
    settle();
    expectNothingRun(touched, "after touching an input");
  }

  // A changed template: generated, compiled and linked again, once.
  std::string templateText = readBytes(source + "/scale.c");
  const std::string product = "*output = gain * input;";
  ASSERT_NE(templateText.find(product), std::string::npos);
  templateText.replace(templateText.find(product), product.size(), "*output = gain * input + 1;");
  settle();
  writeFile(source + "/scale.c", templateText);
  settle();
  const Build edited = buildNow();
  EXPECT_TRUE(says(edited, tool.generating)) << edited.out;
  EXPECT_TRUE(says(edited, tool.compilingGenerated)) << edited.out;
  // The header stayed, so what includes only it is not compiled again.
  if (tool.unchangedOutputsCompileNothing) {
    EXPECT_EQ(edited.headerTime, first.headerTime);
    EXPECT_FALSE(says(edited, "main.c")) << edited.out;
  }
  EXPECT_EQ(consumerSays(), "0 11\n");
  settle();
  expectNothingRun(edited, "after changing the template");
}

const std::vector<std::string> kCMakeWork = {"Generating", "Building", "Linking"};

INSTANTIATE_TEST_SUITE_P(
    BuildTools, ProjectBuildTest,
    testing::Values(BuildTool{"CMakeNinja", "Ninja", "CRLF", "Generating C code from scale.json",
                              "Building C object CMakeFiles/consumer.dir/gen/scale_task.c.o",
                              kCMakeWork, true},
                    BuildTool{"CMakeMakefiles", "Unix Makefiles", "OPTIONS;--crlf",
                              "Generating C code from scale.json",
                              "Building C object CMakeFiles/consumer.dir/gen/scale_task.c.o",
                              kCMakeWork, false},
                    BuildTool{"PlainMake",
                              "",
                              "",
                              " generate ",
                              "-c gen/scale_task.c",
                              {" generate ", " -c ", "-o consumer"},
                              true}),
    [](const testing::TestParamInfo<BuildTool>& info) { return info.param.name; });

// With TASKS one command generates every task, each to its "output"; beside
// it a command of one task.  Both in a subfolder of the project, whose build
// folder is not the top one: the next build runs nothing, and a touched
// template generates with each command once.
TEST(InstalledTreeTest, ABatchOfTasksIsOneCommandThatRunsWhenAnInputChanges) {
  const ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
  install(scratch.file("installed"));
  const std::string consumer = std::string(ORVEK_SOURCE_DIR) + "/testdata/install/consumer";
  const std::string task = readBytes(consumer + "/scale.json");
  const std::string source = scratch.file("source");
  const std::string app = source + "/app";
  fs::create_directories(app);
  fs::copy_file(consumer + "/scale.c", app + "/scale.c");
  for (const std::string name : {"One", "Two", "Three"}) {
    std::string text = task;
    text.replace(text.find("ScaleTask"), 9, name);
    text.replace(text.find("ScaleInput"), 10, "Scale" + name);
    text.insert(1, "\n  \"output\": \"gen/" + name + ".c\",");
    writeFile(app + "/" + name + ".json", text);
  }
  writeFile(app + "/main.c",
            "#include <stdio.h>\n#include \"One.h\"\n#include \"Two.h\"\n#include \"Three.h\"\n"
            "int main(void) {\n  double one = 0, two = 0, three = 0;\n"
            "  const int error = ScaleOne(4.0, &one) + ScaleTwo(2.0, &two) + "
            "ScaleThree(1.0, &three);\n"
            "  printf(\"%d %g %g %g\\n\", error, one, two, three);\n  return error;\n}\n");
  writeFile(source + "/CMakeLists.txt",
            "cmake_minimum_required(VERSION 3.20)\nproject(Batch C)\n"
            "find_package(OrvekCodeGen 1.0 REQUIRED)\nadd_subdirectory(app)\n");
  writeFile(app + "/CMakeLists.txt",
            "orvek_generate(TASKS One.json Two.json OUTPUTS gen/One.c gen/Two.c)\n"
            "orvek_generate(TASK Three.json OUTPUT gen/Three.c)\n"
            "add_executable(batch main.c gen/One.c gen/Two.c\n"
            "               ${CMAKE_CURRENT_BINARY_DIR}/gen/Three.c)\n"
            "target_include_directories(batch PRIVATE gen ${CMAKE_CURRENT_BINARY_DIR}/gen)\n");
  for (const std::string generator : {"Ninja", "Unix Makefiles"}) {
    SCOPED_TRACE(generator);
    const std::string build = scratch.file("build " + generator);
    const ProgramRun configured =
        run(ORVEK_CMAKE_COMMAND,
            {"-S", source, "-B", build, "-G", generator,
             "-DCMAKE_PREFIX_PATH=" + scratch.file("installed"),
             "-DCMAKE_MAKE_PROGRAM=" +
                 std::string(generator == "Ninja" ? ORVEK_NINJA_PROGRAM : ORVEK_MAKE_PROGRAM)});
    ASSERT_EQ(configured.exitStatus, 0) << configured.out;
    const auto buildNow = [&build] {
      const ProgramRun built = run(ORVEK_CMAKE_COMMAND, {"--build", build});
      EXPECT_EQ(built.exitStatus, 0) << built.out;
      return built.out;
    };
    // How often each command ran: the batch's, then the single task's.
    const auto generations = [](const std::string& out) {
      std::vector<size_t> counts;
      for (const std::string phrase :
           {"Generating C code from 2 task files", "Generating C code from Three.json"}) {
        size_t count = 0;
        for (size_t at = out.find(phrase); at != std::string::npos; at = out.find(phrase, at + 1))
          ++count;
        counts.push_back(count);
      }
      return counts;
    };
    const auto expectNothingRun = [&](const char* when) {
      const std::string out = buildNow();
      for (const std::string& phrase : kCMakeWork)
        EXPECT_EQ(out.find(phrase), std::string::npos) << when << ":\n" << out;
    };
    const std::vector<size_t> once = {1, 1};
    EXPECT_EQ(generations(buildNow()), once);
    EXPECT_EQ(run(build + "/app/batch", {}).out, "0 10 5 2.5\n");
    expectNothingRun("after the first build");
    waitPast({source, build});
    fs::last_write_time(app + "/scale.c", fs::file_time_type::clock::now());
    waitPast({source, build});
    EXPECT_EQ(generations(buildNow()), once);
    expectNothingRun("after touching the template");
    // Fresh sources and headers again for the next generator's first build.
    fs::remove_all(app + "/gen");
  }
}

// VERIFY_TARGET compiles the generated code with the project's compiler and
// the target's include folders before it is written; a template fault then
// fails the build at the template's line, and the last good files stay.
TEST(InstalledTreeTest, AVerifiedBuildStopsAtATemplateFaultAndKeepsTheLastGoodCode) {
  const ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
  install(scratch.file("installed"));
  const std::string source = scratch.file("source");
  fs::copy(std::string(ORVEK_SOURCE_DIR) + "/testdata/install/consumer", source);
  const std::string build = scratch.file("build");
  const ProgramRun configured =
      run(ORVEK_CMAKE_COMMAND,
          {"-S", source, "-B", build, "-G", "Ninja", "-DCMAKE_PREFIX_PATH=" + scratch.file("installed"),
           "-DCMAKE_MAKE_PROGRAM=" + std::string(ORVEK_NINJA_PROGRAM),
           "-DCONSUMER_GENERATE_ARGUMENTS=VERIFY_TARGET;consumer;LINE_MARKERS"});
  ASSERT_EQ(configured.exitStatus, 0) << configured.out;
  const ProgramRun built = run(ORVEK_CMAKE_COMMAND, {"--build", build, "--verbose"});
  ASSERT_EQ(built.exitStatus, 0) << built.out;
  EXPECT_NE(built.out.find("--verify-flag=-I" + build + "/gen"), std::string::npos) << built.out;
  EXPECT_NE(built.out.find("(verified with "), std::string::npos) << built.out;
  EXPECT_EQ(run(build + "/consumer", {}).out, "0 10\n");
  const std::string generated = readBytes(build + "/gen/scale_task.c");
  EXPECT_NE(generated.find("#line 6 \"" + source + "/scale.c\"\n// Multiplies the input by a gain.\n"),
            std::string::npos)
      << generated;

  std::string templateText = readBytes(source + "/scale.c");
  const std::string product = "*output = gain * input;";
  ASSERT_NE(templateText.find(product), std::string::npos);
  templateText.replace(templateText.find(product), product.size(), "*output = gain * missing;");
  std::ofstream(source + "/scale.c", std::ios::binary) << templateText;
  const ProgramRun failed = run(ORVEK_CMAKE_COMMAND, {"--build", build});
  EXPECT_NE(failed.exitStatus, 0);
  EXPECT_NE(failed.out.find(source + "/scale.c:9:22: error: "), std::string::npos) << failed.out;
  EXPECT_NE(failed.out.find("the generated code does not compile"), std::string::npos)
      << failed.out;
  EXPECT_EQ(readBytes(build + "/gen/scale_task.c"), generated);
}

}  // namespace
