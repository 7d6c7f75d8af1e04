// Runs the built orvek-codegen program's generate command on small tasks and
// checks the files it writes, what it prints and its exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/golden.h"
#include "testsupport/program_run.h"

namespace {

using orvek_testing::fileExists;
using orvek_testing::readBytes;
using orvek_testing::ScratchFolder;

// What the program printed, and what it showed on its terminal if it had one.
struct CodegenRun : orvek_testing::ProgramRun {
  std::string terminal;
};

// A pseudo-terminal that becomes the controlling terminal of the program
// that opens its other end first in a new session.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0)
      deviceName_ = ptsname(master_);
  }
  ~PseudoTerminal() {
    if (master_ >= 0)
      close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool ready() const { return !deviceName_.empty(); }
  const std::string& deviceName() const { return deviceName_; }

  // Reads what the program shows, typing the next answer whenever a new
  // prompt ("...]: ") appears, until the program `pid` ends; false when it
  // takes more than ten seconds.
  bool converse(pid_t pid, const std::vector<std::string>& answers, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    size_t answered = 0;
    bool open = true;  // until the program has closed its end
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd readable{master_, POLLIN, 0};
      if (open && poll(&readable, 1, 10) > 0) {
        char buffer[256];
        const ssize_t count = read(master_, buffer, sizeof buffer);
        if (count > 0)
          screen_.append(buffer, static_cast<size_t>(count));
        else
          open = false;
      } else if (!open) {
        usleep(10000);
      }
      if (open && answered < answers.size() && promptsShown() > answered) {
        const std::string& answer = answers[answered++];
        if (write(master_, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size()))
          return false;
      }
      if (waitpid(pid, &status, WNOHANG) == pid)
        return true;
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
  }

  const std::string& screen() const { return screen_; }

 private:
  size_t promptsShown() const {
    size_t count = 0;
    for (size_t at = screen_.find("]: "); at != std::string::npos; at = screen_.find("]: ", at + 1))
      ++count;
    return count;
  }

  int master_ = -1;
  std::string deviceName_;
  std::string screen_;
};

// Runs the program in `workingDirectory` (the test's own when empty) and in
// a session of its own.  Without `answers` it has no terminal, so the save
// dialog that an empty output path opens is cancelled; with them, a
// pseudo-terminal is its controlling terminal and standard input, and each
// answer is typed when the next prompt shows.
CodegenRun runCodegen(const std::vector<std::string>& arguments,
                      const std::string& workingDirectory = "",
                      const std::optional<std::vector<std::string>>& answers = std::nullopt) {
  orvek_testing::RunOptions options;
  options.withoutModuleVariable = true;  // the program loads the module beside itself
  options.newSession = true;
  options.workingDirectory = workingDirectory;
  PseudoTerminal terminal;
  if (answers) {
    if (!terminal.ready()) {
      ADD_FAILURE() << "cannot open a pseudo-terminal";
      return {};
    }
    options.terminalDevice = terminal.deviceName();
    options.waitForExit = [&terminal, &answers](pid_t pid) {
      int status = 0;
      if (!terminal.converse(pid, *answers, status))
        ADD_FAILURE() << "the conversation failed; the terminal showed:\n" << terminal.screen();
      return status;
    };
  }
  const orvek_testing::ProgramRun ran =
      orvek_testing::runProgram(ORVEK_CODEGEN_PATH, arguments, options);
  return CodegenRun{ran, answers ? terminal.screen() : ""};
}

std::string taskPath(const std::string& name) {
  return std::string(ORVEK_SOURCE_DIR) + "/testdata/host/generate/" + name;
}

std::string withCrLf(const std::string& text) {
  std::string converted;
  for (const char c : text) {
    if (c == '\n')
      converted += '\r';
    converted += c;
  }
  return converted;
}

// The banner that every generated file holds, by which the generator knows
// a file that it may replace.
const std::string kBanner =
    "//**************************************************************************\n"
    "//* WARNING: This file was automatically generated.  Any changes you make  *\n"
    "//*          to this file will be lost if you generate the file again.     *\n"
    "//**************************************************************************\n";

// The module's fixed message for a file it cannot write, which follows the
// cause as a note.
const std::string kWriteNote =
    "orvek-codegen: note: the code generator reported: An error occurred while trying to write to "
    "the specified file(s).\n";

// The module's two generators behave alike; --example picks the second.
const std::vector<std::vector<std::string>> kGeneratorChoices = {{}, {"--example"}};

TEST(GenerateCommandTest, StdoutCarriesTheSourceThenTheHeader) {
  // defaults.json names nothing: MyTask, MyFunction and no preamble apply.
  for (const std::vector<std::string>& generator : kGeneratorChoices) {
    for (const std::string name : {"chain", "defaults"}) {
      SCOPED_TRACE(name + testing::PrintToString(generator));
      std::vector<std::string> arguments = {"generate", taskPath(name + ".json"), "--stdout"};
      arguments.insert(arguments.end(), generator.begin(), generator.end());
      const CodegenRun run = runCodegen(arguments);
      EXPECT_EQ(run.exitStatus, 0);
      EXPECT_EQ(run.err, "");
      orvek_testing::expectMatchesGolden(run.out, "testdata/host/generate/" + name + ".stdout");
    }
  }
}

TEST(GenerateCommandTest, FilesGetLineFeedsUnlessCrLfIsAsked) {
  const CodegenRun texts = runCodegen({"generate", taskPath("chain.json"), "--stdout"});
  ASSERT_EQ(texts.exitStatus, 0);
  // Both texts start with the task's preamble; the second one is the header.
  const size_t headerStart = texts.out.find("// Built for the bench.", 1);
  ASSERT_NE(headerStart, std::string::npos);
  const std::string source = texts.out.substr(0, headerStart);
  const std::string header = texts.out.substr(headerStart);

  const ScratchFolder folder;
  struct Case {
    std::vector<std::string> extraArguments;
    std::string expectedSource;
    std::string expectedHeader;
  };
  const Case cases[] = {
      {{}, source, header},
      {{"--lf"}, source, header},
      {{"--crlf"}, withCrLf(source), withCrLf(header)},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testing::PrintToString(testCase.extraArguments));
    std::vector<std::string> arguments = {"generate", taskPath("chain.json"), "-o",
                                          folder.file("chain.c")};
    arguments.insert(arguments.end(), testCase.extraArguments.begin(),
                     testCase.extraArguments.end());
    // Written afresh each time: an unchanged file would be left as it is.
    std::filesystem::remove(folder.file("chain.c"));
    std::filesystem::remove(folder.file("chain.h"));
    const CodegenRun run = runCodegen(arguments);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "wrote " + folder.file("chain.c") + " and " + folder.file("chain.h") + "\n");
    EXPECT_EQ(readBytes(folder.file("chain.c")), testCase.expectedSource);
    EXPECT_EQ(readBytes(folder.file("chain.h")), testCase.expectedHeader);
  }
}

TEST(GenerateCommandTest, OutputGoesToTheOptionOrTheTasksOutput) {
  const ScratchFolder taskFolder;
  std::filesystem::create_directory(taskFolder.file("gen"));
  taskFolder.write("task.json", "{\"output\": \"gen/result\", \"steps\": [{\"template\": \"" +
                                    taskPath("scale.c") +
                                    "\", \"function\": \"Scale\", \"values\": {\"gain\": 2, "
                                    "\"input\": 1}}]}");

  // The task's output is relative to the task file's folder.
  const ScratchFolder elsewhere;
  const CodegenRun fromTask =
      runCodegen({"generate", taskFolder.file("task.json")}, elsewhere.path());
  EXPECT_EQ(fromTask.exitStatus, 0);
  EXPECT_EQ(fromTask.err, "");
  EXPECT_EQ(fromTask.out, "wrote " + taskFolder.file("gen/result.c") + " and " +
                              taskFolder.file("gen/result.h") + "\n");
  EXPECT_TRUE(fileExists(taskFolder.file("gen/result.c")));
  EXPECT_TRUE(fileExists(taskFolder.file("gen/result.h")));
  EXPECT_TRUE(elsewhere.names().empty());

  // --output overrides it and is relative to the working directory.
  for (const std::string option : {"-o", "--output"}) {
    SCOPED_TRACE(option);
    const ScratchFolder workingDirectory;
    const CodegenRun run = runCodegen({"generate", taskFolder.file("task.json"), option, "mine.c"},
                                      workingDirectory.path());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "wrote mine.c and mine.h\n");
    EXPECT_EQ(workingDirectory.names(), (std::vector<std::string>{"mine.c", "mine.h"}));
  }
}

// A task without a taskName gets the include guard of its header's name, so
// that two such headers can be included together; without a path (--stdout)
// the default task name stays, and a task's own name always counts.
TEST(GenerateCommandTest, WithoutATaskNameTheHeadersNameNamesTheGuard) {
  const ScratchFolder folder;
  struct Case {
    std::vector<std::string> arguments;
    std::string header;  // the file written, empty for --stdout
    std::string guard;
  };
  const Case cases[] = {
      {{"-o", folder.file("pipeline.c"), "--lf"}, "pipeline.h", "PIPELINE_INCLUDE"},
      {{"-o", folder.file("sub-stage 2")}, "sub-stage 2.h", "SUBSTAGE2_INCLUDE"},
      {{"--stdout"}, "", "MYTASK_INCLUDE"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.guard);
    std::vector<std::string> arguments = {"generate", taskPath("defaults.json")};
    arguments.insert(arguments.end(), testCase.arguments.begin(), testCase.arguments.end());
    const CodegenRun run = runCodegen(arguments);
    EXPECT_EQ(run.exitStatus, 0);
    const std::string header =
        testCase.header.empty() ? run.out : readBytes(folder.file(testCase.header));
    EXPECT_NE(header.find("#ifndef " + testCase.guard), std::string::npos) << header;
  }
  const CodegenRun named =
      runCodegen({"generate", taskPath("chain.json"), "-o", folder.file("other.c")});
  EXPECT_EQ(named.exitStatus, 0);
  EXPECT_EQ(readBytes(folder.file("other.h")).find("OTHER_INCLUDE"), std::string::npos);
}

TEST(GenerateCommandTest, FailuresGiveTheCauseThenTheSinkMessage) {
  const ScratchFolder folder;
  struct Case {
    std::string task;
    std::string outputPath;
    int expectedStatus;
    std::string expectedError;
  };
  const Case cases[] = {
      // The program's own checks find these before the generator runs.
      {"missing_function.json", folder.file("out.c"), 2,
       "orvek-codegen: error: " + taskPath("missing_function.json") +
           ": steps[1].function: step 1 names the template function \"Shift\", which " +
           taskPath("scale.c") + " does not define\n"},
      {"bad_link.json", folder.file("out.c"), 2,
       "orvek-codegen: error: " + taskPath("bad_link.json") +
           ": steps[1].links[0].fromStep: step 1 links \"input\" to step 2, but the task's steps "
           "are numbered 0 to 1\n"},
      // The template's errors, as check --format=gcc prints them.
      {"broken.json", folder.file("out.c"), 1,
       taskPath("broken.c") + ":2:1: error: template function must be static\n"},
      // The generator's failures: the cause first, its message as a note
      // unless it is the fixed one that the cause replaces.
      {"no_label.json", folder.file("out.c"), 1,
       "orvek-codegen: error: the template has no ERROR_LABEL directive, which generation "
       "needs\n"},
      // The folders made for a run that fails are removed again.
      {"no_label.json", folder.file("new/deep/out.c"), 1,
       "orvek-codegen: error: the template has no ERROR_LABEL directive, which generation "
       "needs\n"},
      {"chain.json", taskPath("chain.json") + "/out.c", 1,
       "orvek-codegen: error: cannot write the source file '" + taskPath("chain.json") +
           "/out.c': Not a directory\n" + kWriteNote},
  };
  for (const std::vector<std::string>& generator : kGeneratorChoices) {
    for (const Case& testCase : cases) {
      SCOPED_TRACE(testCase.task + testing::PrintToString(generator));
      std::vector<std::string> arguments = {"generate", taskPath(testCase.task), "-o",
                                            testCase.outputPath};
      arguments.insert(arguments.end(), generator.begin(), generator.end());
      const CodegenRun run = runCodegen(arguments);
      EXPECT_EQ(run.exitStatus, testCase.expectedStatus);
      EXPECT_EQ(run.err, testCase.expectedError);
      EXPECT_EQ(run.out, "");
      EXPECT_TRUE(folder.names().empty());
    }
  }
}

TEST(GenerateCommandTest, NoOutputPathAndNoTerminalCancels) {
  // chain.json names no output; -o "" names none either.
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{}, std::vector<std::string>{"-o", ""}}) {
    SCOPED_TRACE(testing::PrintToString(extra));
    const ScratchFolder workingDirectory;
    std::vector<std::string> arguments = {"generate", taskPath("chain.json")};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const CodegenRun run = runCodegen(arguments, workingDirectory.path());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err,
              "orvek-codegen: error: cancelled: no output path and no terminal to ask for one; "
              "give -o PATH or the task's \"output\"\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(workingDirectory.names().empty());
  }
}

// The generator hands the chosen path back to be stored in the task; the
// program leaves its task file as it is and says nothing of it.
TEST(GenerateCommandTest, TheSaveDialogChoosesTheFile) {
  struct Case {
    std::string description;
    std::vector<std::string> existingFiles;
    std::vector<std::string> answers;
    std::string expectedSource;  // relative to the working directory; empty: cancelled
  };
  const Case cases[] = {
      {"the proposed name", {}, {"\n"}, "GeneratedCode.c"},
      {"a name without extension gets .c", {}, {"demo\n"}, "demo.c"},
      {"an upper-case extension", {}, {"X.C\n"}, "X.C.c"},
      {"an existing file replaced", {"demo.c"}, {"demo\n", "y\n"}, "demo.c"},
      {"an existing file kept", {"demo.c"}, {"demo\n", "n\n"}, ""},
      {"end of input", {}, {"\x04"}, ""},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.description);
    const ScratchFolder workingDirectory;
    // An existing file that an earlier generation wrote.
    for (const std::string& name : testCase.existingFiles)
      workingDirectory.write(name, kBanner + "old");
    const CodegenRun run = runCodegen({"generate", taskPath("chain.json"), "--lf"},
                                      workingDirectory.path(), testCase.answers);
    const std::string prompt = "Save File As\r\nFile name [GeneratedCode.c]: ";
    EXPECT_EQ(run.terminal.substr(0, prompt.size()), prompt);
    if (testCase.expectedSource.empty()) {
      EXPECT_EQ(run.exitStatus, 1);
      EXPECT_EQ(run.err, "cancelled\n");
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(workingDirectory.names(), testCase.existingFiles);
      continue;
    }
    const std::string source = workingDirectory.file(testCase.expectedSource);
    const std::string header = source.substr(0, source.size() - 2) + ".h";
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "wrote " + source + " and " + header + "\n");
    EXPECT_TRUE(fileExists(header));
    EXPECT_EQ(readBytes(source).substr(0, 24), "// Built for the bench.\n");
  }
}

// Without steps nothing is generated, whichever way the files would go;
// nobody is asked for a path.
TEST(GenerateCommandTest, TaskWithoutStepsWritesNothing) {
  const ScratchFolder folder;
  folder.write("kept.c", "old");
  const std::string nothing = "nothing generated: the task has no steps";
  struct Case {
    std::vector<std::string> options;
    std::string expectedErr;
  };
  const Case cases[] = {
      {{"-o", folder.file("empty.c")},
       nothing + "; " + folder.file("empty.c") + " and " + folder.file("empty.h") +
           " were left as they were\n"},
      {{"-o", folder.file("kept")},
       nothing + "; " + folder.file("kept.c") + " and " + folder.file("kept.h") +
           " were left as they were\n"},
      {{"--stdout"}, nothing + "\n"},
      {{}, nothing + "\n"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testing::PrintToString(testCase.options));
    std::vector<std::string> arguments = {"generate", taskPath("no_steps.json")};
    arguments.insert(arguments.end(), testCase.options.begin(), testCase.options.end());
    const CodegenRun run = runCodegen(arguments, folder.path());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, testCase.expectedErr);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"kept.c"});
    EXPECT_EQ(readBytes(folder.file("kept.c")), "old");
  }
}

// A file that already holds what is generated is left as it was, and said
// to be unchanged.
TEST(GenerateCommandTest, FilesThatHoldWhatIsGeneratedAreReportedUnchanged) {
  const ScratchFolder folder;
  const std::string source = folder.file("chain.c");
  const std::string header = folder.file("chain.h");
  const auto generate = [&]() {
    const CodegenRun run = runCodegen({"generate", taskPath("chain.json"), "-o", source});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    return run.out;
  };
  EXPECT_EQ(generate(), "wrote " + source + " and " + header + "\n");
  EXPECT_EQ(generate(), "unchanged " + source + " and " + header + "\n");
  const std::string headerText = readBytes(header);
  // Changed by hand below the banner: still the generator's to replace.
  folder.write("chain.h", kBanner + "changed");
  EXPECT_EQ(generate(), "unchanged " + source + ", wrote " + header + "\n");
  EXPECT_EQ(readBytes(header), headerText);
  folder.write("chain.c", kBanner + "changed");
  EXPECT_EQ(generate(), "wrote " + source + ", unchanged " + header + "\n");
}

TEST(GenerateCommandTest, UnusableTaskFilesAndUsageErrorsExitWithTwo) {
  const ScratchFolder folder;
  folder.write("syntax.json", "{\n  \"steps\": [\n}\n");
  folder.write("schema.json", "{\"steps\": [{\"template\": \"scale.c\"}]}");
  folder.write("ragged.json",
               "{\"steps\": [{\"template\": \"scale.c\", \"function\": \"Scale\", "
               "\"values\": {\"gain\": [[1, 2], [3]]}}]}");
  const std::string output = folder.file("out.c");
  struct Case {
    std::vector<std::string> arguments;
    std::string expectedError;
  };
  const Case cases[] = {
      {{"generate", folder.file("none.json"), "-o", output},
       "orvek-codegen: error: " + folder.file("none.json") +
           ": cannot read the task file: No such file or directory\n"},
      {{"generate", folder.file("syntax.json"), "-o", output},
       "orvek-codegen: error: " + folder.file("syntax.json") +
           ":3:1: syntax error while parsing value - unexpected '}'; expected '[', '{', or a "
           "literal\n"},
      {{"generate", folder.file("schema.json"), "-o", output},
       "orvek-codegen: error: " + folder.file("schema.json") +
           ": steps[0]: missing \"function\"\n"},
      {{"generate", folder.file("ragged.json"), "-o", output},
       "orvek-codegen: error: " + folder.file("ragged.json") +
           ": steps[0].values.gain[1]: ragged array: this row has 1 element, the first row has "
           "2\n"},
      {{"generate"},
       "orvek-codegen: error: TASK is required; try 'orvek-codegen generate --help'\n"},
      {{"generate", taskPath("chain.json"), "--stdout", "-o", output},
       "orvek-codegen: error: --output excludes --stdout; try 'orvek-codegen generate --help'\n"},
      // The options that name the files of one task.
      {{"generate", taskPath("chain.json"), "extra.json", "-o", output},
       "orvek-codegen: error: --output names the files of one task; without it each task's "
       "files go to its \"output\"; try 'orvek-codegen generate --help'\n"},
      {{"generate", taskPath("chain.json"), "extra.json", "--stdout"},
       "orvek-codegen: error: --stdout prints the code of one task; give one TASK; try "
       "'orvek-codegen generate --help'\n"},
      {{"generate", taskPath("chain.json"), "--cr"},
       "orvek-codegen: error: unknown option '--cr'; try 'orvek-codegen generate --help'\n"},
      {{"generate", taskPath("chain.json"), "--lf", "--crlf", "-o", output},
       "orvek-codegen: error: --crlf excludes --lf; try 'orvek-codegen generate --help'\n"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testing::PrintToString(testCase.arguments));
    const CodegenRun run = runCodegen(testCase.arguments);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, testCase.expectedError);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fileExists(output));
  }
}

TEST(GenerateCommandTest, HelpShowsHowToCallIt) {
  const CodegenRun run = runCodegen({"generate", "--help"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.err, "");
  const size_t usage = run.out.find("Usage: ");
  ASSERT_NE(usage, std::string::npos);
  EXPECT_EQ(run.out.substr(usage, run.out.find('\n', usage) - usage),
            "Usage: orvek-codegen generate [OPTIONS] TASK...");
}

// The bytes of every file in a folder, by name.
std::map<std::string, std::string> contentsOf(const std::string& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    contents[entry.path().filename().string()] = readBytes(entry.path().string());
  return contents;
}

// Several tasks in one run print, write and fail as one run per task would,
// one after the other, and the run exits with the worst of their statuses.
TEST(GenerateCommandTest, ABatchDoesWhatOneRunPerTaskDoes) {
  const std::string chain = readBytes(taskPath("chain.json"));
  const auto withOutput = [&chain](const std::string& output) {
    return "{\"output\": \"" + output + "\"," + chain.substr(chain.find('{') + 1);
  };
  // Two folders alike: one for the batch, one for the runs one by one.
  const auto prepare = [&](const ScratchFolder& folder) {
    folder.write("scale.c", readBytes(taskPath("scale.c")));
    folder.write("no_label.c", readBytes(taskPath("no_label.c")));
    folder.write("a.json", withOutput("a.c"));
    folder.write("b.json", withOutput("b.c"));
    folder.write("no_label.json",
                 "{\"output\": \"n.c\", " +
                     readBytes(taskPath("no_label.json")).substr(1));  // fails: status 1
    folder.write("syntax.json", "{\n  \"steps\": [\n}\n");             // unusable: status 2
    // a.c and a.h exist already: the batch reports them unchanged.
    EXPECT_EQ(runCodegen({"generate", "a.json"}, folder.path()).exitStatus, 0);
  };
  struct Case {
    std::vector<std::string> tasks;
    std::vector<std::string> options;
    int expectedStatus;
  };
  const Case cases[] = {
      {{"a.json", "b.json"}, {}, 0},
      {{"b.json", "a.json"}, {"--crlf"}, 0},
      {{"a.json", "no_label.json", "b.json"}, {}, 1},
      {{"syntax.json", "a.json", "no_label.json"}, {}, 2},
      {{"no_label.json", "syntax.json", "b.json"}, {}, 2},
      {{"a.json", "a.json"}, {"--check"}, 0},
      {{"a.json", "b.json"}, {"--check", "--diff"}, 1},
      {{"a.json", "b.json"}, {"--verify"}, 0},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testing::PrintToString(testCase.tasks) + testing::PrintToString(testCase.options));
    const ScratchFolder batchFolder;
    const ScratchFolder separateFolder;
    prepare(batchFolder);
    prepare(separateFolder);
    std::vector<std::string> arguments = {"generate"};
    arguments.insert(arguments.end(), testCase.tasks.begin(), testCase.tasks.end());
    arguments.insert(arguments.end(), testCase.options.begin(), testCase.options.end());
    const CodegenRun batch = runCodegen(arguments, batchFolder.path());

    std::string out;
    std::string err;
    int worst = 0;
    for (const std::string& task : testCase.tasks) {
      std::vector<std::string> one = {"generate", task};
      one.insert(one.end(), testCase.options.begin(), testCase.options.end());
      const CodegenRun run = runCodegen(one, separateFolder.path());
      out += run.out;
      err += run.err;
      worst = std::max(worst, run.exitStatus);
    }
    EXPECT_EQ(batch.exitStatus, testCase.expectedStatus);
    EXPECT_EQ(worst, testCase.expectedStatus);
    EXPECT_EQ(batch.out, out);
    EXPECT_EQ(batch.err, err);
    EXPECT_EQ(contentsOf(batchFolder.path()), contentsOf(separateFolder.path()));
  }
}

// Of several tasks the dependency file names the inputs of all, each once,
// and is written only when every task was.
TEST(GenerateCommandTest, ABatchsDependencyFileNamesEveryTasksInputs) {
  const std::string chain = readBytes(taskPath("chain.json"));
  struct Case {
    std::vector<std::string> tasks;
    int expectedStatus;
    std::string expectedRule;  // empty: all.d stays as it was
  };
  const Case cases[] = {
      {{"a.json", "b.json"}, 0, "all.d: a.json scale.c b.json\n"},
      {{"a.json", "sub/c.json"}, 0, "all.d: a.json scale.c sub/c.json sub/scale.c\n"},
      {{"a.json", "no_label.json", "b.json"}, 1, ""},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testing::PrintToString(testCase.tasks));
    const ScratchFolder folder;
    std::filesystem::create_directory(folder.file("sub"));
    folder.write("scale.c", readBytes(taskPath("scale.c")));
    folder.write("sub/scale.c", readBytes(taskPath("scale.c")));
    folder.write("no_label.c", readBytes(taskPath("no_label.c")));
    const std::string steps = chain.substr(chain.find('{') + 1);
    folder.write("a.json", "{\"output\": \"a.c\"," + steps);
    folder.write("b.json", "{\"output\": \"b.c\"," + steps);
    folder.write("sub/c.json", "{\"output\": \"c.c\"," + steps);
    folder.write("no_label.json",
                 "{\"output\": \"n.c\", " + readBytes(taskPath("no_label.json")).substr(1));
    folder.write("all.d", "all.d: old\n");
    std::vector<std::string> arguments = {"generate"};
    arguments.insert(arguments.end(), testCase.tasks.begin(), testCase.tasks.end());
    arguments.insert(arguments.end(), {"--depfile", "all.d"});
    const CodegenRun run = runCodegen(arguments, folder.path());
    EXPECT_EQ(run.exitStatus, testCase.expectedStatus) << run.err;
    EXPECT_EQ(readBytes(folder.file("all.d")),
              testCase.expectedRule.empty() ? "all.d: old\n" : testCase.expectedRule);
  }
}

// The rule of --depfile, whole: the dependency file depends on the task,
// its template and the template's table when there is one, each path as
// typed or as the task names it, escaped for Make.
TEST(GenerateCommandTest, DependencyFileNamesTheTaskTheTemplateAndTheTable) {
  const std::string inputs = "in $x #1";
  const std::string escapedInputs = "in\\ $$x\\ \\#1";
  struct Case {
    std::string description;
    bool withTable;
    std::string expected;
  };
  const Case cases[] = {
      {"with a table", true,
       "out\\ dir/x.d: " + escapedInputs + "/task.json " + escapedInputs + "/t.c " + escapedInputs +
           "/t.lut\n"},
      {"without a table", false,
       "out\\ dir/x.d: " + escapedInputs + "/task.json " + escapedInputs + "/t.c\n"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.description);
    const ScratchFolder folder;
    std::filesystem::create_directory(folder.file(inputs));
    std::filesystem::create_directory(folder.file("out dir"));
    std::filesystem::copy_file(taskPath("scale.c"), folder.file(inputs + "/t.c"));
    if (testCase.withTable)
      folder.write(inputs + "/t.lut", "[gain]\nbig = 1000\n");
    folder.write(inputs + "/task.json",
                 R"({"steps": [{"template": "t.c", "function": "Scale",
                                "values": {"gain": 2, "input": 1}}]})");
    const CodegenRun run = runCodegen(
        {"generate", inputs + "/task.json", "-o", "out dir/x.c", "--depfile", "out dir/x.d"},
        folder.path());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "wrote out dir/x.c and out dir/x.h\n");
    EXPECT_EQ(readBytes(folder.file("out dir/x.d")), testCase.expected);
    EXPECT_TRUE(fileExists(folder.file("out dir/x.c")));
  }
}

TEST(GenerateCommandTest, ADependencyFileThatCannotBeWrittenFailsTheRun) {
  const ScratchFolder folder;
  const CodegenRun run = runCodegen({"generate", taskPath("chain.json"), "-o", folder.file("x.c"),
                                     "--depfile", taskPath("chain.json") + "/x.d"});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err, "orvek-codegen: error: cannot write the dependency file '" +
                         taskPath("chain.json") + "/x.d': Not a directory\n");
  // The code itself was generated.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"x.c", "x.h"}));
}

// The folders of the files and of the dependency file are made when they are
// missing; one that cannot be made (a file stands in its place) fails the run
// and leaves nothing behind.
TEST(GenerateCommandTest, MissingFoldersOfTheFilesAreMade) {
  const ScratchFolder folder;
  const CodegenRun made =
      runCodegen({"generate", taskPath("chain.json"), "-o", folder.file("new/deep/x.c"),
                  "--depfile", folder.file("deps/x.d")});
  EXPECT_EQ(made.exitStatus, 0) << made.err;
  EXPECT_EQ(made.out,
            "wrote " + folder.file("new/deep/x.c") + " and " + folder.file("new/deep/x.h") + "\n");
  EXPECT_TRUE(fileExists(folder.file("new/deep/x.h")));
  EXPECT_TRUE(fileExists(folder.file("deps/x.d")));

  std::ofstream(folder.file("plain")) << "a file, not a folder";
  const CodegenRun refused =
      runCodegen({"generate", taskPath("chain.json"), "-o", folder.file("other/x.c"), "--depfile",
                  folder.file("plain/sub/x.d")});
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_EQ(refused.err, "orvek-codegen: error: cannot create the folder '" +
                             folder.file("plain/sub") + "' for '" + folder.file("plain/sub/x.d") +
                             "': Not a directory\n");
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"deps", "new", "plain"}));
}

// What a folder holds, with each file's bytes and modification time.
std::string snapshot(const std::string& folder) {
  std::string listing;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    listing += entry.path().filename().string() + " " +
               std::to_string(entry.last_write_time().time_since_epoch().count()) + "\n";
    if (entry.is_regular_file())
      listing += readBytes(entry.path().string()) + "\n";
  }
  return listing;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end + 1 - start));
    start = end + 1;
  }
  return lines;
}

// --check generates in memory and compares with the files in the line ends
// they would get; whatever it finds, the folder stays exactly as it was.
TEST(GenerateCommandTest, CheckNamesEachFileThatWouldChangeAndWritesNothing) {
  const CodegenRun texts = runCodegen({"generate", taskPath("chain.json"), "--stdout"});
  ASSERT_EQ(texts.exitStatus, 0);
  const size_t headerStart = texts.out.find("// Built for the bench.", 1);
  ASSERT_NE(headerStart, std::string::npos);
  const std::string source = texts.out.substr(0, headerStart);
  const std::string header = texts.out.substr(headerStart);
  const std::vector<std::string> sourceLines = linesOf(withCrLf(source));
  const size_t n = sourceLines.size();
  ASSERT_GT(n, 3u);

  const ScratchFolder folder;
  const std::string sourcePath = folder.file("chain.c");
  const std::string headerPath = folder.file("chain.h");
  struct Case {
    std::string description;
    std::vector<std::string> options;
    std::optional<std::string> sourceOnDisk;  // none: missing
    std::optional<std::string> headerOnDisk;
    int expectedStatus;
    std::string expectedOut;
    std::string expectedErr;
  };
  const Case cases[] = {
      {"identical",
       {"--crlf"},
       withCrLf(source),
       withCrLf(header),
       0,
       "up to date: " + sourcePath + " and " + headerPath + "\n",
       ""},
      {"identical with bare line feeds",
       {"--lf"},
       source,
       header,
       0,
       "up to date: " + sourcePath + " and " + headerPath + "\n",
       ""},
      {"bare line feeds where CR LF would be written",
       {"--crlf"},
       source,
       header,
       1,
       "would change: " + sourcePath + " (line ends only)\nwould change: " + headerPath +
           " (line ends only)\n",
       ""},
      {"a changed source",
       {"--crlf"},
       withCrLf(source) + "// edited\r\n",
       withCrLf(header),
       1,
       "would change: " + sourcePath + "\n",
       ""},
      {"a changed source with a diff",
       {"--diff", "--crlf"},
       withCrLf(source) + "// edited\r\n",
       withCrLf(header),
       1,
       "would change: " + sourcePath + "\n--- " + sourcePath + "\t(on disk)\n+++ " + sourcePath +
           "\t(generated)\n@@ -" + std::to_string(n - 2) + ",4 +" + std::to_string(n - 2) +
           ",3 @@\n " + sourceLines[n - 3] + " " + sourceLines[n - 2] + " " + sourceLines[n - 1] +
           "-// edited\r\n",
       ""},
      {"a missing header",
       {"--crlf"},
       withCrLf(source),
       std::nullopt,
       1,
       "would change: " + headerPath + " (missing)\n",
       ""},
      {"both missing, with diffs",
       {"--diff", "--lf"},
       std::nullopt,
       std::nullopt,
       1,
       "would change: " + sourcePath + " (missing)\n--- /dev/null\n+++ " + sourcePath +
           "\t(generated)\n@@ -0,0 +1," + std::to_string(n) + " @@\n" +
           [&source] {
             std::string added;
             for (const std::string& line : linesOf(source))
               added += "+" + line;
             return added;
           }() +
           "would change: " + headerPath + " (missing)\n--- /dev/null\n+++ " + headerPath +
           "\t(generated)\n@@ -0,0 +1," + std::to_string(linesOf(header).size()) + " @@\n" +
           [&header] {
             std::string added;
             for (const std::string& line : linesOf(header))
               added += "+" + line;
             return added;
           }(),
       ""},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.description);
    std::filesystem::remove(sourcePath);
    std::filesystem::remove(headerPath);
    if (testCase.sourceOnDisk)
      folder.write("chain.c", *testCase.sourceOnDisk);
    if (testCase.headerOnDisk)
      folder.write("chain.h", *testCase.headerOnDisk);
    const std::string before = snapshot(folder.path());
    std::vector<std::string> arguments = {"generate", taskPath("chain.json"), "-o", sourcePath,
                                          "--check"};
    arguments.insert(arguments.end(), testCase.options.begin(), testCase.options.end());
    const CodegenRun run = runCodegen(arguments);
    EXPECT_EQ(run.exitStatus, testCase.expectedStatus);
    EXPECT_EQ(run.out, testCase.expectedOut);
    EXPECT_EQ(run.err, testCase.expectedErr);
    EXPECT_EQ(snapshot(folder.path()), before);
  }
}

TEST(GenerateCommandTest, CheckFailsLikeGenerateAndOnFilesItCannotRead) {
  const ScratchFolder folder;
  std::filesystem::create_directory(folder.file("chain.c"));
  struct Case {
    std::string task;
    std::vector<std::string> output;
    int expectedStatus;
    std::string expectedOut;
    std::string expectedErr;
  };
  const Case cases[] = {
      // The header is still compared.
      {"chain.json",
       {"-o", folder.file("chain.c")},
       1,
       "would change: " + folder.file("chain.h") + " (missing)\n",
       "orvek-codegen: error: cannot read '" + folder.file("chain.c") + "': Is a directory\n"},
      {"no_label.json",
       {"-o", folder.file("x.c")},
       1,
       "",
       "orvek-codegen: error: the template has no ERROR_LABEL directive, which generation "
       "needs\n"},
      // Nobody is asked for a path: the check needs one.
      {"chain.json",
       {},
       2,
       "",
       "orvek-codegen: error: --check needs the path of the files: give -o PATH or the task's "
       "\"output\"\n"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.task + testing::PrintToString(testCase.output));
    const std::string before = snapshot(folder.path());
    std::vector<std::string> arguments = {"generate", taskPath(testCase.task), "--check"};
    arguments.insert(arguments.end(), testCase.output.begin(), testCase.output.end());
    const CodegenRun run = runCodegen(arguments, folder.path());
    EXPECT_EQ(run.exitStatus, testCase.expectedStatus);
    EXPECT_EQ(run.out, testCase.expectedOut);
    EXPECT_EQ(run.err, testCase.expectedErr);
    EXPECT_EQ(snapshot(folder.path()), before);
  }
}

// Options that ask for no files leave nothing to compare or depend on.
TEST(GenerateCommandTest, CheckAndDepfileRefuseWhatTheyCannotMeanTogether) {
  const ScratchFolder folder;
  const std::string task = taskPath("chain.json");
  const std::string output = folder.file("x.c");
  struct Case {
    std::vector<std::string> arguments;
    std::string expectedError;
  };
  const Case cases[] = {
      {{"generate", task, "--check", "--stdout"}, "--stdout excludes --check"},
      {{"generate", task, "-o", output, "--depfile", folder.file("x.d"), "--check"},
       "--check excludes --depfile"},
      {{"generate", task, "--stdout", "--depfile", folder.file("x.d")},
       "--stdout excludes --depfile"},
      {{"generate", task, "-o", output, "--diff"}, "--diff requires --check"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testing::PrintToString(testCase.arguments));
    const CodegenRun run = runCodegen(testCase.arguments);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, "orvek-codegen: error: " + testCase.expectedError +
                           "; try 'orvek-codegen generate --help'\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(folder.names().empty());
  }
}

}  // namespace
