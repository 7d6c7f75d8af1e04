// What the README's "Files written" promises, shown on the built program: a
// run that fails, is killed or runs beside others leaves whole files of one
// run; outputs never replace the run's inputs or a user's own files, and go
// only where they may; what cannot be read or written as a file is refused
// at once; running out of memory is one line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/file_replacement.h"
#include "testsupport/golden.h"
#include "testsupport/program_run.h"

namespace {

using orvek_testing::readBytes;
using orvek_testing::ScratchFolder;

const std::string kBanner =
    "//**************************************************************************\n"
    "//* WARNING: This file was automatically generated.  Any changes you make  *\n"
    "//*          to this file will be lost if you generate the file again.     *\n"
    "//**************************************************************************\n";

// A template with an include beside it and a task with a string value.
const char* const kTemplate =
    "/*[[ ERROR_TYPE = \"int\", ERROR_VARNAME = \"error\", ERROR_MACRO = \"check\", "
    "ERROR_LABEL = \"Error\" ]]*/\n"
    "#include \"api.h\"\n"
    "#define check(call) do { error = (call); if (error < 0) goto Error; } while (0)\n"
    "template static int Label(const char *label, double *output);\n"
    "template static int Label(const char *label, double *output /*[[ OUT ]]*/)\n"
    "{\n    (void) label;\n    *output = 1;\n    return 0;\n}\n";

std::string taskText(const std::string& members, const std::string& label = "plain") {
  return "{" + members +
         "\"steps\": [{\"template\": \"lib.c\", \"function\": \"Label\", "
         "\"values\": {\"label\": \"" +
         label + "\"}}]}";
}

struct CodegenRun {
  int exitStatus = -1;  // -1: killed, or did not end within the time allowed
  std::string out;
  std::string err;
};

// Runs the program in `folder` with the module beside it; a run that takes
// more than ten seconds is killed and shows as exit status -1.
CodegenRun codegen(const std::vector<std::string>& arguments, const std::string& folder,
                   const std::vector<std::string>& environment = {}) {
  orvek_testing::RunOptions options;
  options.withoutModuleVariable = true;
  options.workingDirectory = folder;
  options.extraEnvironment = environment;
  options.waitForExit = [](pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status;
  };
  const orvek_testing::ProgramRun run =
      orvek_testing::runProgram(ORVEK_CODEGEN_PATH, arguments, options);
  return {run.exitStatus, run.out, run.err};
}

// Every name in the folder with its bytes and modification time, links as
// where they lead.
std::string snapshot(const std::string& folder) {
  std::string listing;
  std::vector<std::filesystem::directory_entry> entries(std::filesystem::directory_iterator(folder),
                                                        {});
  std::sort(entries.begin(), entries.end());
  for (const auto& entry : entries) {
    listing += entry.path().filename().string();
    if (entry.is_symlink()) {
      listing += " -> " + std::filesystem::read_symlink(entry.path()).string() + "\n";
      continue;
    }
    struct stat status {};
    lstat(entry.path().c_str(), &status);
    listing += " " + std::to_string(status.st_mtim.tv_sec) + "." +
               std::to_string(status.st_mtim.tv_nsec) + "\n";
    if (entry.is_regular_file())
      listing += readBytes(entry.path().string()) + "\n";
  }
  return listing;
}

class FilesWrittenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path().empty());
    folder.write("lib.c", kTemplate);
    folder.write("api.h", "#define API 1\n");
    folder.write("task.json", taskText(""));
  }
  const ScratchFolder folder;
};

// Each refusal exits with status 2 (1 for a dependency file that cannot be
// written), says why in one line and leaves every file as it was.
TEST_F(FilesWrittenTest, RefusalsLeaveEveryFileAsItWas) {
  const ScratchFolder elsewhere;
  std::filesystem::create_directory_symlink(elsewhere.path(), folder.file("linked"));
  std::filesystem::create_symlink(elsewhere.file("victim.h"), folder.file("x.h"));
  folder.write("mine.c", "int mine(void) { return 42; }\n");
  const std::string refusedTask = "orvek-codegen: error: task.json: ";
  const std::string elsewhereHint =
      "; a task writes only inside its own folder (give -o PATH to write elsewhere)\n";
  struct Case {
    std::string description;
    std::string task;  // written to task.json first; empty: the plain task
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    int expectedStatus;
    std::string expectedErr;
  };
  const Case cases[] = {
      {"the output is the template",
       "",
       {"-o", "lib.c"},
       {},
       2,
       "orvek-codegen: error: cannot write the source file 'lib.c': it is the template 'lib.c', "
       "which the run reads\n"},
      {"the header is what the template includes",
       "",
       {"-o", "api"},
       {},
       2,
       "orvek-codegen: error: cannot write the header file 'api.h': it is the header 'api.h' "
       "that the template includes, which the run reads\n"},
      {"the dependency file is the task file",
       "",
       {"-o", "out.c", "--depfile", "task.json"},
       {},
       2,
       "orvek-codegen: error: cannot write the dependency file 'task.json': it is the task file "
       "'task.json', which the run reads\n"},
      {"the dependency file is the source",
       "",
       {"-o", "out.c", "--depfile", "out.c"},
       {},
       2,
       "orvek-codegen: error: cannot write the dependency file 'out.c': it is the source file "
       "that the run writes\n"},
      {"the dependency file is where the table would be",
       "",
       {"-o", "out.c", "--depfile", "lib.lut"},
       {},
       2,
       "orvek-codegen: error: cannot write the dependency file 'lib.lut': it is the template's "
       "lookup table 'lib.lut', which the run reads\n"},
      {"an output that climbs out",
       taskText("\"output\": \"../victim.c\", "),
       {},
       {},
       2,
       refusedTask + "output: \"../victim.c\" leads out of the task file's folder" + elsewhereHint},
      {"an absolute output",
       taskText("\"output\": \"" + elsewhere.file("victim.c") + "\", "),
       {},
       {},
       2,
       refusedTask + "output: \"" + elsewhere.file("victim.c") + "\" is an absolute path" +
           elsewhereHint},
      {"an output through a linked folder",
       taskText("\"output\": \"linked/victim.c\", "),
       {},
       {},
       2,
       refusedTask +
           "output: \"linked/victim.c\" leads out of the task file's folder: "
           "'linked/victim.c' is a symbolic link to, or lies in a folder linked to, '" +
           elsewhere.file("victim.c") + "'" + elsewhereHint},
      {"a header that is a link out",
       taskText("\"output\": \"x.c\", "),
       {},
       {},
       2,
       refusedTask +
           "output: \"x.c\" leads out of the task file's folder: 'x.h' is a symbolic "
           "link to, or lies in a folder linked to, '" +
           elsewhere.file("victim.h") + "'" + elsewhereHint},
      {"a file the generator did not write",
       "",
       {"-o", "mine.c"},
       {},
       2,
       "orvek-codegen: error: cannot write the source file 'mine.c': it exists and lacks the "
       "banner of a generated file, so the generator did not write it; it is left as it was; "
       "give --force to replace it all the same\n"},
      {"code in the function name",
       taskText("\"functionName\": \"F(void) { return 0; } __attribute__((constructor)) static "
                "void Evil\", "),
       {"-o", "out.c"},
       {},
       2,
       refusedTask + "functionName: \"F(void) { return 0; } __attribute__((constructor)) static "
                     "void Evil\" is not a C identifier (letters A-Z and a-z, digits and '_', not "
                     "starting with a digit), and the generated function's name is written as it "
                     "is\n"},
      {"a keyword as the function name",
       taskText("\"functionName\": \"int\", "),
       {"-o", "out.c"},
       {},
       2,
       refusedTask + "functionName: \"int\" is a keyword of C or C++, which cannot name the "
                     "generated function\n"},
      {"an empty function name",
       taskText("\"functionName\": \"\", "),
       {"-o", "out.c"},
       {},
       2,
       refusedTask + "functionName: \"\" is empty, so the generated function would have no name\n"},
      {"a string the locale cannot hold",
       taskText("", "caf\xC3\xA9"),
       {"-o", "out.c"},
       {"LC_ALL=C"},
       2,
       refusedTask + "steps[0].values.label: a string of the value holds characters that the "
                     "locale's character set ANSI_X3.4-1968 cannot represent, which would become "
                     "'?'; run under a UTF-8 locale, for example with LANG=C.UTF-8\n"},
      {"a path the locale cannot hold",
       "",
       {"-o", "caf\xC3\xA9.c"},
       {"LC_ALL=C"},
       2,
       "orvek-codegen: error: -o: the path 'caf\xC3\xA9.c' holds characters that the locale's "
       "character set ANSI_X3.4-1968 cannot represent, which would become '?'; run under a "
       "UTF-8 locale, for example with LANG=C.UTF-8\n"},
      {"a dependency rule that Ninja would read otherwise",
       "",
       {"-o", "out.c", "--depfile", "sc*ale.d"},
       {},
       1,
       "orvek-codegen: error: cannot write the dependency file 'sc*ale.d': the path 'sc*ale.d' "
       "holds '*', which Make and Ninja read differently\n"},
      {"a dependency rule with a line feed",
       "",
       {"-o", "out.c", "--depfile", "two\nlines.d"},
       {},
       1,
       "orvek-codegen: error: cannot write the dependency file 'two\nlines.d': the path "
       "'two\nlines.d' holds a line break, which a dependency file cannot hold\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    folder.write("task.json", c.task.empty() ? taskText("") : c.task);
    const std::string before = snapshot(folder.path());
    const std::string elsewhereBefore = snapshot(elsewhere.path());
    std::vector<std::string> arguments = {"generate", "task.json"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CodegenRun run = codegen(arguments, folder.path(), c.environment);
    EXPECT_EQ(run.exitStatus, c.expectedStatus);
    EXPECT_EQ(run.err, c.expectedErr);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(snapshot(folder.path()), before);
    EXPECT_EQ(snapshot(elsewhere.path()), elsewhereBefore);
  }
}

// --force replaces what the generator did not write, and a file with other
// names, whose other names keep the old content; the inputs stay refused.
TEST_F(FilesWrittenTest, ForceReplacesAUsersFileButNeverAnInput) {
  folder.write("mine.c", "int mine(void) { return 42; }\n");
  const CodegenRun forced =
      codegen({"generate", "task.json", "-o", "mine.c", "--force"}, folder.path());
  EXPECT_EQ(forced.exitStatus, 0) << forced.err;
  EXPECT_NE(readBytes(folder.file("mine.c")).find("WARNING: This file was automatically generated"),
            std::string::npos);

  // A generated pair, the source with a second name.
  ASSERT_EQ(link(folder.file("mine.c").c_str(), folder.file("copy.c").c_str()), 0);
  folder.write("task.json", taskText("\"functionName\": \"Other\", "));
  const CodegenRun linked = codegen({"generate", "task.json", "-o", "mine.c"}, folder.path());
  EXPECT_EQ(linked.exitStatus, 2);
  EXPECT_EQ(linked.err,
            "orvek-codegen: error: cannot write the source file 'mine.c': it has 1 other name "
            "(hard links), which would keep the old content; give --force to replace it all the "
            "same\n");
  const std::string old = readBytes(folder.file("copy.c"));
  const CodegenRun replaced =
      codegen({"generate", "task.json", "-o", "mine.c", "--force"}, folder.path());
  EXPECT_EQ(replaced.exitStatus, 0) << replaced.err;
  EXPECT_NE(readBytes(folder.file("mine.c")).find("Other("), std::string::npos);
  EXPECT_EQ(readBytes(folder.file("copy.c")), old);

  const CodegenRun input =
      codegen({"generate", "task.json", "-o", "lib.c", "--force"}, folder.path());
  EXPECT_EQ(input.exitStatus, 2);
  EXPECT_EQ(readBytes(folder.file("lib.c")), kTemplate);
}

}  // namespace

// What is no regular file is refused at once, whichever part of a run it
// stands for; nothing waits for a writer or reads without end.
TEST_F(FilesWrittenTest, FifosAndDevicesAreRefusedAtOnce) {
  ASSERT_EQ(mkfifo(folder.file("pipe.c").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(folder.file("pipe.json").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(folder.file("pipe.d").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", folder.file("zero.c"));
  folder.write("fifo_template.json", R"({"steps": [{"template": "pipe.c", "function": "F"}]})");
  folder.write("zero_template.json", R"({"steps": [{"template": "/dev/zero", "function": "F"}]})");
  const std::string fifo = "it is a FIFO, not a regular file";
  const std::string device = "it is a character device, not a regular file";
  struct Case {
    std::vector<std::string> arguments;
    int expectedStatus;
    std::string expectedErr;
  };
  const Case cases[] = {
      {{"generate", "fifo_template.json", "-o", "out.c"},
       2,
       "orvek-codegen: error: fifo_template.json: steps[0].template: step 0 names the template "
       "file pipe.c, which cannot be read: " +
           fifo + "\n"},
      {{"generate", "zero_template.json", "-o", "out.c"},
       2,
       "orvek-codegen: error: zero_template.json: steps[0].template: step 0 names the template "
       "file /dev/zero, which cannot be read: " +
           device + "\n"},
      {{"generate", "pipe.json", "-o", "out.c"},
       2,
       "orvek-codegen: error: pipe.json: cannot read the task file: " + fifo + "\n"},
      {{"generate", "/dev/zero", "-o", "out.c"},
       2,
       "orvek-codegen: error: /dev/zero: cannot read the task file: " + device + "\n"},
      {{"generate", "task.json", "-o", "pipe.c"},
       1,
       "orvek-codegen: error: cannot write the source file 'pipe.c': " + fifo +
           "\norvek-codegen: note: the code generator reported: An error occurred while trying "
           "to write to the specified file(s).\n"},
      {{"generate", "task.json", "-o", "zero.c", "--check"},
       1,
       "orvek-codegen: error: cannot read 'zero.c': " + device + "\n"},
      {{"generate", "task.json", "-o", "pipe.c", "--check"},
       1,
       "orvek-codegen: error: cannot read 'pipe.c': " + fifo + "\n"},
      {{"generate", "task.json", "-o", "out.c", "--depfile", "pipe.d"},
       1,
       "orvek-codegen: error: cannot write the dependency file 'pipe.d': " + fifo + "\n"},
      {{"check", "zero.c"}, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const CodegenRun run = codegen(c.arguments, folder.path());
    EXPECT_EQ(run.exitStatus, c.expectedStatus);
    EXPECT_EQ(run.err, c.expectedErr);
    EXPECT_FALSE(std::filesystem::exists(folder.file("out.c")));
  }
  EXPECT_EQ(codegen({"check", "pipe.c"}, folder.path()).out,
            "pipe.c:\nunable to open file: " + fifo + "\n");

  // A header that the template includes is read for the names it declares,
  // unless it is no regular file.
  ASSERT_EQ(mkfifo(folder.file("pipe.h").c_str(), 0600), 0);
  std::string includesFifo = kTemplate;
  includesFifo.replace(includesFifo.find("api.h"), 5, "pipe.h");
  folder.write("fifo_include.c", includesFifo);
  folder.write("fifo_include.json",
               R"({"steps": [{"template": "fifo_include.c", "function": "Label", )"
               R"("values": {"label": "x"}}]})");
  const CodegenRun included =
      codegen({"generate", "fifo_include.json", "-o", "out.c", "--force"}, folder.path());
  EXPECT_EQ(included.exitStatus, 0) << included.err;
}

// Run in a child whose address space is limited to `megabytes`: what the
// program prints, its exit status, or -1 with the signal that ended it.
struct LimitedRun {
  int exitStatus = -1;
  int signal = 0;
  std::string err;
};
LimitedRun runWithMemoryLimit(const std::vector<std::string>& arguments, const std::string& folder,
                              size_t megabytes) {
  const std::string errPath = folder + "/.err";
  const pid_t child = fork();
  if (child == 0) {
    const rlim_t bytes = static_cast<rlim_t>(megabytes) << 20;
    const struct rlimit limit = {bytes, bytes};
    const struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_AS, &limit);
    setrlimit(RLIMIT_CORE, &noCore);
    if (chdir(folder.c_str()) != 0)
      _exit(127);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int out = open("/dev/null", O_WRONLY);
    dup2(err, 2);
    dup2(out, 1);
    std::vector<std::string> words = {ORVEK_CODEGEN_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = orvek_testing::pointersTo(words);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  LimitedRun run;
  if (WIFEXITED(status))
    run.exitStatus = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    run.signal = WTERMSIG(status);
  run.err = readBytes(errPath);
  std::filesystem::remove(errPath);
  return run;
}

// Memory that runs out while a template is read, a task is read or checked,
// or the code is generated, is said in words and exits with status 1;
// nothing aborts and nothing is written.  The limits go from too small for
// anything to enough for everything, so that memory runs out at every stage
// on the way.
TEST_F(FilesWrittenTest, RunningOutOfMemoryIsSaidAndWritesNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here allows";
#else
  std::string bigTemplate(kTemplate);
  for (int i = 0; i < 400000; ++i)
    bigTemplate += "int g" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
  folder.write("big.c", bigTemplate);
  std::string steps;
  for (int i = 0; i < 60000; ++i)
    steps += std::string(i == 0 ? "" : ",") +
             R"({"template": "lib.c", "function": "Label", "values": {"label": "x"}})";
  folder.write("big.json", "{\"steps\": [" + steps + "]}");
  const std::vector<std::vector<std::string> > commands = {{"check", "big.c"},
                                                           {"dump", "--format=json", "big.c"},
                                                           {"generate", "big.json", "-o", "out.c"}};
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0]);
    bool ranOut = false;
    bool succeeded = false;
    for (size_t megabytes = 16; megabytes <= 1024 && !succeeded; megabytes += 16) {
      SCOPED_TRACE(megabytes);
      const LimitedRun run = runWithMemoryLimit(command, folder.path(), megabytes);
      ASSERT_EQ(run.signal, 0) << run.err;
      EXPECT_EQ(run.err.find("bad_alloc"), std::string::npos) << run.err;
      if (run.exitStatus == 0) {
        succeeded = true;
        continue;
      }
      EXPECT_EQ(run.exitStatus, 1) << run.err;
      const bool outOfMemory = run.err == "orvek-codegen: error: out of memory\n" ||
                               run.err ==
                                   "orvek-codegen: error: Out of memory.\n"
                                   "orvek-codegen: note: memory ran out during the generation\n";
      EXPECT_TRUE(outOfMemory) << run.err;
      ranOut = ranOut || outOfMemory;
      EXPECT_FALSE(std::filesystem::exists(folder.file("out.c")));
    }
    EXPECT_TRUE(ranOut);
    EXPECT_TRUE(succeeded);
    std::filesystem::remove(folder.file("out.c"));
    std::filesystem::remove(folder.file("out.h"));
  }
#endif
}

// A text of the task that a message repeats is cut after about a hundred
// characters, however long it is.
TEST_F(FilesWrittenTest, LongTextsAreCutInMessages) {
  const std::string digits(1000000, '7');
  const std::string word(1000000, 'w');
  const auto step = [](const std::string& rest) {
    return R"({"steps": [{"template": "lib.c", "function": "Label")" + rest + "}]";
  };
  const struct {
    std::string description;
    std::string task;
    std::vector<std::string> environment;
  } cases[] = {
      {"a number", step(R"(, "values": {"label": )" + digits + "}") + "}", {}},
      {"a number with digits after the point",
       step(R"(, "values": {"label": {"type": "DECIMAL", "value": 1.)" + digits + "}}") + "}",
       {}},
      {"an unknown member", step(R"(, ")" + word + R"(": 1)") + "}", {}},
      {"an unknown type", step(R"(, "values": {"label": {"type": ")" + word + R"("}})") + "}", {}},
      {"a function name",
       R"({"functionName": ")" + word + R"(!", )" + step("").substr(1) + "}",
       {}},
      {"a parameter the function lacks", step(R"(, "values": {")" + word + R"(": 1})") + "}", {}},
      {"a string that is no JSON", R"({"steps": [")" + word + "\x01\"]}", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    folder.write("long.json", c.task);
    const CodegenRun run =
        codegen({"generate", "long.json", "-o", "out.c"}, folder.path(), c.environment);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_LT(run.err.size(), 600u) << run.err.substr(0, 600);
    EXPECT_NE(run.err.find("..."), std::string::npos) << run.err.substr(0, 600);
  }
}

// A task of many steps, so that writing its files takes a while.
std::string largeTask(const std::string& functionName, int steps) {
  std::string list;
  for (int i = 0; i < steps; ++i)
    list += std::string(i == 0 ? "" : ",") +
            R"({"template": "lib.c", "function": "Label", "values": {"label": "step)" +
            std::to_string(i) + "\"}}";
  return "{\"taskName\": \"Large\", \"functionName\": \"" + functionName +
         "\", \"steps\": [" + list + "]}";
}

pid_t startCodegen(const std::vector<std::string>& arguments, const std::string& folder) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0)
      _exit(127);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    unsetenv("ORVEK_MODULE");
    std::vector<std::string> words = {ORVEK_CODEGEN_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = orvek_testing::pointersTo(words);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

// Runs killed at every moment of their work leave each file whole, the old
// one or the new; the temporary files of the killed runs are removed by the
// next run, so that afterwards only the outputs remain.
TEST_F(FilesWrittenTest, KilledRunsLeaveWholeFilesAndNoTemporaryFile) {
  const ScratchFolder references;
  for (const char* name : {"A", "B"}) {
    folder.write(std::string(name) + ".json", largeTask(name, 40000));
    ASSERT_EQ(codegen({"generate", std::string(name) + ".json", "-o", references.file(name)},
                      folder.path())
                  .exitStatus,
              0);
  }
  const std::string sources[] = {readBytes(references.file("A.c")),
                                 readBytes(references.file("B.c"))};
  const std::string headers[] = {readBytes(references.file("A.h")),
                                 readBytes(references.file("B.h"))};
  // How long a whole run takes, to spread the kills over it.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(codegen({"generate", "A.json", "-o", "x.c"}, folder.path()).exitStatus, 0);
  const auto whole = std::chrono::steady_clock::now() - start;

  constexpr int kKills = 40;
  for (int k = 0; k < kKills; ++k) {
    SCOPED_TRACE(k);
    const pid_t run =
        startCodegen({"generate", k % 2 == 0 ? "B.json" : "A.json", "-o", "x.c"}, folder.path());
    std::this_thread::sleep_for(whole * (k + 1) / kKills);
    kill(run, SIGKILL);
    int status = 0;
    waitpid(run, &status, 0);
    const std::string source = readBytes(folder.file("x.c"));
    const std::string header = readBytes(folder.file("x.h"));
    EXPECT_TRUE(source == sources[0] || source == sources[1]) << source.size() << " bytes";
    EXPECT_TRUE(header == headers[0] || header == headers[1]) << header;
  }
  ASSERT_EQ(codegen({"generate", "A.json", "-o", "x.c"}, folder.path()).exitStatus, 0);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"A.json", "B.json", "api.h", "lib.c",
                                                      "task.json", "x.c", "x.h"}));
}

// Runs at the same time on the same output leave the source and the header
// of one of them, never of two.
TEST_F(FilesWrittenTest, ConcurrentRunsLeaveAPairOfOneRun) {
  constexpr int kRuns = 8;
  for (int r = 0; r < kRuns; ++r)
    folder.write("F" + std::to_string(r) + ".json", largeTask("F" + std::to_string(r), 4000));
  for (int trial = 0; trial < 15; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<pid_t> runs;
    for (int r = 0; r < kRuns; ++r)
      runs.push_back(startCodegen({"generate", "F" + std::to_string(r) + ".json", "-o", "x.c"},
                                  folder.path()));
    for (const pid_t run : runs) {
      int status = 0;
      waitpid(run, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string header = readBytes(folder.file("x.h"));
    const size_t name = header.find("int F");
    ASSERT_NE(name, std::string::npos);
    const std::string function = header.substr(name, header.find('(', name) - name);
    EXPECT_NE(readBytes(folder.file("x.c")).find(function + "(void)\n{"), std::string::npos)
        << function;
  }
}

// --check reads the files under the lock that a run holds while it
// replaces them, so it waits for that run, and never compares a source and
// a header of two runs.
TEST_F(FilesWrittenTest, CheckWaitsWhileARunReplacesTheFiles) {
  ASSERT_EQ(codegen({"generate", "task.json", "-o", "x.c"}, folder.path()).exitStatus, 0);
  std::optional<CCodeGenerator::ReplacementLock> writing(
      std::in_place, std::vector<std::string>{folder.file("x.c")},
      CCodeGenerator::ReplacementLock::Mode::kWrite);
  ASSERT_TRUE(writing->holds(folder.file("x.c")));
  orvek_testing::RunOptions options;
  options.withoutModuleVariable = true;
  options.workingDirectory = folder.path();
  bool waited = false;
  options.waitForExit = [&writing, &waited](pid_t pid) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    waited = waitpid(pid, &status, WNOHANG) == 0;
    writing.reset();
    if (waited)
      waitpid(pid, &status, 0);
    return status;
  };
  const orvek_testing::ProgramRun run = orvek_testing::runProgram(
      ORVEK_CODEGEN_PATH, {"generate", "task.json", "-o", "x.c", "--check"}, options);
  EXPECT_TRUE(waited) << "--check did not wait for the lock";
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.out, "up to date: x.c and x.h\n");
}

// A template that starts with a UTF-8 byte order mark generates the same
// bytes as without it: the mark is skipped, as compilers skip it.
TEST_F(FilesWrittenTest, AByteOrderMarkOfTheTemplateIsNotCopied) {
  const CodegenRun plain = codegen({"generate", "task.json", "--stdout"}, folder.path());
  ASSERT_EQ(plain.exitStatus, 0) << plain.err;
  folder.write("lib.c", std::string("\xEF\xBB\xBF") + kTemplate);
  const CodegenRun marked = codegen({"generate", "task.json", "--stdout"}, folder.path());
  EXPECT_EQ(marked.exitStatus, 0) << marked.err;
  EXPECT_EQ(marked.err, "");
  EXPECT_EQ(marked.out, plain.out);
}
