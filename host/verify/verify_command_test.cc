// generate --verify and --line-markers with the machine's own compilers and
// debugger: faults only a compiler sees are refused with the step and the
// template line they came from and replace nothing; good code is written
// byte for byte as without the option; the markers send gcc's messages and
// gdb's breakpoints to the template's lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/golden.h"
#include "testsupport/program_run.h"

namespace {

namespace fs = std::filesystem;
using orvek_testing::findOnPath;
using orvek_testing::ProgramRun;
using orvek_testing::readBytes;
using orvek_testing::ScratchFolder;

const std::string kFixtures = std::string(ORVEK_SOURCE_DIR) + "/testdata/host/verify";

// The compilers' messages in plain ASCII, whatever the test's locale.
ProgramRun runIn(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& folder) {
  orvek_testing::RunOptions options;
  options.withoutModuleVariable = true;
  options.workingDirectory = folder;
  options.extraEnvironment = {"LC_ALL=C"};
  return orvek_testing::runProgram(program, arguments, options);
}

ProgramRun runCodegen(const std::vector<std::string>& arguments, const std::string& folder) {
  return runIn(ORVEK_CODEGEN_PATH, arguments, folder);
}

// A folder holding the fixture templates and tasks, where tasks are
// generated as a user generates them: by relative paths.
struct Workspace : ScratchFolder {
  Workspace() {
    for (const char* name : {"sense.c", "sense.h", "pipeline.json", "faults.c",
                             "inline_fault.json", "init_fault.json"})
      fs::copy_file(kFixtures + "/" + name, file(name));
    fs::create_directory(file("out"));
  }
};

// What a previous good run left: its bytes and the time they were written.
struct PreviousFile {
  std::string path;
  std::string bytes;
  fs::file_time_type written;
};

PreviousFile previousFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  const fs::file_time_type written = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(path, written);
  return {path, bytes, written};
}

TEST(VerifyCommandTest, FaultsOnlyACompilerSeesAreRefusedWithTheirStepAndTemplateLine) {
  struct Case {
    std::string task;
    std::string error;  // the compiler's message about the generated line
    std::string note;   // where that line came from
  };
  const std::vector<Case> cases = {
      // A copied inline body gives a double to a pointer.
      {"inline_fault.json",
       "out/fault.c:20:21: error: incompatible types when initializing type 'double *' using "
       "type 'double'\n",
       "note: in step 0 (FauScale), from faults.c:21\n"},
      // An INIT text names a variable that nobody declares.
      {"init_fault.json", "out/fault.c:22:14: error: 'undeclaredHandle' undeclared",
       "note: in step 0 (FauOpen), from faults.c:26\n"},
  };
  for (const Case& fault : cases) {
    SCOPED_TRACE(fault.task);
    const Workspace folder;
    const std::vector<PreviousFile> previous = {
        previousFile(folder.file("out/fault.c"), "/* the last good source */\n"),
        previousFile(folder.file("out/fault.h"), "/* the last good header */\n")};
    const ProgramRun run =
        runCodegen({"generate", fault.task, "-o", "out/fault.c", "--verify=gcc"}, folder.path());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "");
    const size_t error = run.err.find(fault.error);
    ASSERT_NE(error, std::string::npos) << run.err;
    // The note follows the lines that quote the code.
    const size_t note = run.err.find(fault.note, error);
    EXPECT_NE(note, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("\n", run.err.find("^", error)) + 1, note) << run.err;
    EXPECT_NE(run.err.find("orvek-codegen: error: the generated code does not compile with gcc "),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(run.err.ends_with("; nothing was written\n")) << run.err;
    for (const PreviousFile& file : previous) {
      EXPECT_EQ(readBytes(file.path), file.bytes);
      EXPECT_EQ(fs::last_write_time(file.path), file.written);
    }
    // No file of the run is left beside them.
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.file("out")))
      left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"fault.c", "fault.h"}));
  }
}

TEST(VerifyCommandTest, AGoodTaskIsWrittenAsWithoutVerifying) {
  const Workspace folder;
  const ProgramRun plain = runCodegen({"generate", "pipeline.json"}, folder.path());
  ASSERT_EQ(plain.exitStatus, 0) << plain.err;
  const std::string source = readBytes(folder.file("out/pipeline.c"));
  const std::string header = readBytes(folder.file("out/pipeline.h"));
  fs::remove(folder.file("out/pipeline.c"));
  fs::remove(folder.file("out/pipeline.h"));

  const ProgramRun verified = runCodegen({"generate", "pipeline.json", "--verify"}, folder.path());
  EXPECT_EQ(verified.exitStatus, 0);
  EXPECT_EQ(verified.err, "");
  EXPECT_TRUE(verified.out.starts_with("wrote out/pipeline.c and out/pipeline.h (verified with "))
      << verified.out;
  EXPECT_EQ(readBytes(folder.file("out/pipeline.c")), source);
  EXPECT_EQ(readBytes(folder.file("out/pipeline.h")), header);

  // Printed, the texts are the same; compared, they are up to date.
  const ProgramRun printed =
      runCodegen({"generate", "pipeline.json", "--verify", "--stdout"}, folder.path());
  EXPECT_EQ(printed.exitStatus, 0);
  EXPECT_EQ(printed.out, source + header);
  const ProgramRun checked =
      runCodegen({"generate", "pipeline.json", "--verify", "--check"}, folder.path());
  EXPECT_EQ(checked.exitStatus, 0) << checked.err;
  EXPECT_EQ(checked.out + checked.err, "up to date: out/pipeline.c and out/pipeline.h\n");
}

TEST(VerifyCommandTest, ACompilerThatCannotRunIsAnErrorThatWritesNothing) {
  struct Case {
    std::vector<std::string> options;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--verify=/no/such/cc"},
       "orvek-codegen: error: cannot run the C compiler '/no/such/cc' to verify the generated "
       "code: No such file or directory; choose another with --verify=COMPILER or CC; nothing "
       "was written\n"},
      {{"--verify", "--verify-cxx=no-such-c++"},
       "orvek-codegen: error: cannot run the C++ compiler 'no-such-c++' to verify the generated "
       "code: No such file or directory; choose another with --verify-cxx=COMPILER or CXX; "
       "nothing was written\n"},
  };
  for (const Case& missing : cases) {
    SCOPED_TRACE(missing.message);
    const Workspace folder;
    std::vector<std::string> arguments = {"generate", "pipeline.json"};
    arguments.insert(arguments.end(), missing.options.begin(), missing.options.end());
    const ProgramRun run = runCodegen(arguments, folder.path());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, missing.message);
    EXPECT_TRUE(fs::is_empty(folder.file("out")));
  }
}

TEST(VerifyCommandTest, FlagsReachTheCompilers) {
  const Workspace folder;
  // The template's unused local is a warning under -Wall, an error with
  // -Werror; a macro given with -D reaches the header's compilation too.
  const ProgramRun strict = runCodegen({"generate", "pipeline.json", "--verify",
                                        "--verify-flag=-Wall", "--verify-flag=-Werror"},
                                       folder.path());
  EXPECT_EQ(strict.exitStatus, 1);
  EXPECT_NE(strict.err.find("out/pipeline.c:29:9: error: unused variable 'unused' "
                            "[-Werror=unused-variable]\n"),
            std::string::npos)
      << strict.err;
  EXPECT_NE(strict.err.find("note: in step 2 (SenScale), from sense.c:42\n"), std::string::npos)
      << strict.err;
  EXPECT_TRUE(fs::is_empty(folder.file("out")));

  folder.write("sense.h", readBytes(folder.file("sense.h")) +
                              "#ifdef SEN_REFUSE\n#error SEN_REFUSE reached the header\n#endif\n");
  const ProgramRun defined = runCodegen(
      {"generate", "pipeline.json", "--verify", "--verify-flag=-DSEN_REFUSE"}, folder.path());
  EXPECT_EQ(defined.exitStatus, 1);
  EXPECT_NE(defined.err.find("#error SEN_REFUSE reached the header"), std::string::npos)
      << defined.err;
}

// The markers' file names are as generate was given them, relative to the
// folder it ran in; the compiler and the debugger run there too.
TEST(VerifyCommandTest, LineMarkersSendCompilersAndDebuggersToTheTemplate) {
  const std::string compiler = findOnPath("gcc");
  if (compiler.empty())
    GTEST_SKIP() << "no gcc on the search path";
  const Workspace folder;
  const ProgramRun generated =
      runCodegen({"generate", "pipeline.json", "--line-markers"}, folder.path());
  ASSERT_EQ(generated.exitStatus, 0) << generated.err;
  orvek_testing::expectMatchesGolden(readBytes(folder.file("out/pipeline.c")),
                                     "testdata/host/verify/pipeline.line-markers.c");

  folder.write("main.c",
               "#include <stdio.h>\n"
               "#include \"out/pipeline.h\"\n"
               "int main(void) {\n"
               "  const double values[4] = {1, 2, 3, 4};\n"
               "  double result = 0;\n"
               "  SenHandle opened = 0;\n"
               "  const int status = Pipeline(values, &result, &opened);\n"
               "  printf(\"%d %g %d\\n\", status, result, opened);\n"
               "  return status == 0 && result == 20.0 && opened == 1 ? 0 : 1;\n"
               "}\n");
  const ProgramRun built = runIn(compiler,
                                 {"-std=c99", "-Wall", "-Wextra", "-g", "-O0", "-I.", "out/pipeline.c",
                                  "main.c", "-o", "pipeline"},
                                 folder.path());
  ASSERT_EQ(built.exitStatus, 0) << built.err;
  // The template's own warning, at the template's line.
  EXPECT_NE(built.err.find("sense.c:42:9: warning: unused variable 'unused'"), std::string::npos)
      << built.err;
  const ProgramRun ran = runIn(folder.file("pipeline"), {}, folder.path());
  EXPECT_EQ(ran.exitStatus, 0);
  EXPECT_EQ(ran.out, "0 20 1\n");

  const std::string debugger = findOnPath("gdb");
  if (debugger.empty())
    GTEST_SKIP() << "no gdb on the search path";
  struct Stop {
    std::string breakpoint;
    std::string function;  // where gdb says it stopped
    std::string line;      // and the line it shows, read from the template
  };
  // In the copied inline body, inside the generated function; in a
  // template function's copied definition.
  const std::vector<Stop> stops = {{"sense.c:43", "Pipeline", "43\t    *scaled = value * gain;\n"},
                                   {"sense.c:35", "SenSum", "35\t        total += values[i];\n"}};
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.breakpoint);
    const ProgramRun session = runIn(
        debugger, {"-batch", "-nx", "-ex", "break " + stop.breakpoint, "-ex", "run", "./pipeline"},
        folder.path());
    EXPECT_EQ(session.exitStatus, 0) << session.err;
    const size_t stopped = session.out.find("Breakpoint 1, " + stop.function + " (");
    ASSERT_NE(stopped, std::string::npos) << session.out;
    // gdb names the file as the compiler's folder makes it absolute.
    EXPECT_NE(session.out.find("/" + stop.breakpoint + "\n" + stop.line, stopped),
              std::string::npos)
        << session.out;
  }
}

}  // namespace
