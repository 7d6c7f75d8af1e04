// The program installed with `cmake --install` into a scratch prefix: it
// finds its module without any environment variable, also after the tree is
// moved, and a project built against the installed CMake package generates
// its code again exactly when an input changes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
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

TEST(InstalledTreeTest, AProjectBuiltWithThePackageGeneratesExactlyWhenAnInputChanges) {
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
  const ProgramRun configured =
      run(ORVEK_CMAKE_COMMAND, {"-S", source, "-B", build, "-G", "Ninja",
                                "-DCMAKE_MAKE_PROGRAM=" + std::string(ORVEK_NINJA_PROGRAM),
                                "-DCMAKE_PREFIX_PATH=" + prefix});
  ASSERT_EQ(configured.exitStatus, 0) << configured.out;

  const std::string generatedSource = build + "/scale_task.c";
  const std::string generatedHeader = build + "/scale_task.h";
  // Before each edit, and before each build after an edit.
  const auto settle = [&source, &build] { waitPast({source, build}); };
  const std::string generating = "Generating C code from scale.json";
  const std::string compilingGenerated = "Building C object CMakeFiles/consumer.dir/scale_task.c.o";

  struct Build {
    std::string out;
    fs::file_time_type sourceTime;
    fs::file_time_type headerTime;
  };
  const auto ninja = [&build, &generatedSource, &generatedHeader]() {
    const ProgramRun ran = run(ORVEK_NINJA_PROGRAM, {"-C", build});
    EXPECT_EQ(ran.exitStatus, 0) << ran.out;
    return Build{ran.out, modified(generatedSource), modified(generatedHeader)};
  };
  const auto consumerSays = [&build]() { return run(build + "/consumer", {}).out; };

  // The first build generates and compiles everything; LF reached the program.
  const Build first = ninja();
  EXPECT_NE(first.out.find(generating), std::string::npos) << first.out;
  EXPECT_NE(first.out.find(compilingGenerated), std::string::npos) << first.out;
  EXPECT_EQ(readBytes(generatedSource).find('\r'), std::string::npos);
  EXPECT_EQ(consumerSays(), "0 10\n");

  const std::string noWork = "ninja: Entering directory `" + build + "'\nninja: no work to do.\n";
  const auto expectNothingRebuilt = [&](const Build& before, const char* when) {
    SCOPED_TRACE(when);
    const Build again = ninja();
    EXPECT_EQ(again.out, noWork);
    EXPECT_EQ(again.sourceTime, before.sourceTime);
    EXPECT_EQ(again.headerTime, before.headerTime);
  };
  expectNothingRebuilt(first, "after the first build");

  // A template touched but not changed: the code is generated again, the
  // files stay as they were and nothing is compiled.
  settle();
  fs::last_write_time(source + "/scale.c", fs::file_time_type::clock::now());
  settle();
  const Build touched = ninja();
  EXPECT_NE(touched.out.find(generating), std::string::npos) << touched.out;
  EXPECT_EQ(touched.out.find("Building C object"), std::string::npos) << touched.out;
  EXPECT_EQ(touched.sourceTime, first.sourceTime);
  EXPECT_EQ(touched.headerTime, first.headerTime);
  expectNothingRebuilt(touched, "after touching the template");

  // A changed template: generated, compiled and linked again.
  std::string templateText = readBytes(source + "/scale.c");
  const std::string product = "*output = gain * input;";
  ASSERT_NE(templateText.find(product), std::string::npos);
  templateText.replace(templateText.find(product), product.size(), "*output = gain * input + 1;");
  settle();
  writeFile(source + "/scale.c", templateText);
  settle();
  const Build edited = ninja();
  EXPECT_NE(edited.out.find(generating), std::string::npos) << edited.out;
  EXPECT_NE(edited.out.find(compilingGenerated), std::string::npos) << edited.out;
  EXPECT_EQ(edited.out.find("main.c.o"), std::string::npos) << edited.out;
  EXPECT_EQ(consumerSays(), "0 11\n");
  expectNothingRebuilt(edited, "after changing the template");

  // A lookup table added beside the template, and a task file touched.
  for (const std::string& input : {std::string("scale.lut"), std::string("scale.json")}) {
    SCOPED_TRACE(input);
    settle();
    if (input == "scale.lut")
      writeFile(source + "/" + input, "; no names yet\n");
    else
      fs::last_write_time(source + "/" + input, fs::file_time_type::clock::now());
    settle();
    const Build changed = ninja();
    EXPECT_NE(changed.out.find(generating), std::string::npos) << changed.out;
    EXPECT_EQ(changed.out.find("Building C object"), std::string::npos) << changed.out;
    expectNothingRebuilt(changed, "afterwards");
  }
}

}  // namespace
