#include "host/generate_command.h"

#include <CLI/CLI.hpp>
#include <clocale>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "engine/generation_driver.h"
#include "host/command_line.h"
#include "host/host_options.h"
#include "host/task_file.h"
#include "platform/narrow_text.h"

namespace OrvekHost {
namespace {

// The messages a host's error sink receives for a failed generation.
constexpr const char* kWriteFailureMessage =
    "An error occurred while trying to write to the specified file(s).";
constexpr const char* kGenericFailureMessage =
    "Unexpected code generation error.  Please check your installation.";
constexpr const char* kOutOfMemoryMessage = "Out of memory.";

// Host names are converted in the user's character-classification locale
// for the length of a generation, as the module's generate operation does;
// the program's own locale is restored afterwards.
class UserCtypeLocale {
 public:
  UserCtypeLocale() {
    // With a null pointer setlocale only asks. Its answer may be overwritten by the next call, so
    // it is copied before the locale changes.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    if (current != nullptr)
      previous_ = current;
    // The empty name takes the locale from the environment. If that fails, the locale stays as it
    // was.
    std::setlocale(LC_CTYPE, "");
  }
  ~UserCtypeLocale() {
    if (previous_)
      std::setlocale(LC_CTYPE, previous_->c_str());
  }
  // A copy would restore the locale a second time, at the end of its own life.
  UserCtypeLocale(const UserCtypeLocale&) = delete;
  UserCtypeLocale& operator=(const UserCtypeLocale&) = delete;

 private:
  std::optional<std::string> previous_;
};

// The command line goes before the task's "output", even when its value is empty. With neither,
// the path is empty, which --check refuses and writing files answers by asking for one.
std::u16string outputPathFor(const GenerateSettings& settings, const TaskFile& task) {
  std::u16string path;
  if (settings.outputGiven) {
    narrowToUtf16(settings.outputPath, path);
  } else if (task.outputPath()) {
    path = *task.outputPath();
  }
  return path;
}

// The files the engine writes for an output path: the path with ".c" added
// unless it ends in exactly that, and the header beside it.
void writtenFiles(const std::u16string& outputPath, std::string& source, std::string& header) {
  utf16ToNarrow(std::u16string_view(outputPath), source);
  if (source.size() < 2 || source.compare(source.size() - 2, 2, ".c") != 0)
    source += ".c";
  header = source.substr(0, source.size() - 2) + ".h";
}

struct RunResult {
  HRESULT status = S_OK;
  bool outOfMemory = false;
  std::string exceptionText;  // what() of an exception that ended the run
};

RunResult generate(const TaskFile& task, IUnknown* options) {
  RunResult result;
  try {
    result.status = CCodeGenerator::generateCode(task.request(), options);
  } catch (const std::bad_alloc&) {
    result.status = E_OUTOFMEMORY;
    result.outOfMemory = true;
  } catch (const std::exception& error) {
    // Template errors end the run this way; their report arrives as the cause.
    result.status = E_FAIL;
    result.exceptionText = error.what();
  }
  return result;
}

// The cast makes a negative status print as its bit pattern: E_FAIL gives 0x80004005.
std::string statusText(HRESULT status) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(status));
  return text;
}

// The error sink's message, then the cause in plain words.
void reportFailure(const RunResult& result, std::string cause) {
  const char* message = kGenericFailureMessage;
  if (result.outOfMemory) {
    message = kOutOfMemoryMessage;
  } else if (result.status == E_ACCESSDENIED) {
    message = kWriteFailureMessage;
  }
  if (cause.empty())
    cause = result.exceptionText;
  if (cause.empty() && result.outOfMemory)
    cause = "memory ran out during the generation";
  if (cause.empty())
    cause = "the generation failed with status " + statusText(result.status);
  if (cause.back() != '\n')
    cause += '\n';
  std::cerr << "orvek-codegen: error: " << message << "\n" << cause << std::flush;
}

}  // namespace

int runGenerate(const GenerateSettings& settings) {
  const UserCtypeLocale locale;
  std::unique_ptr<TaskFile> task;
  try {
    task = TaskFile::read(settings.taskPath);
  } catch (const TaskFileError& error) {
    std::cerr << "orvek-codegen: error: " << error.what() << std::endl;
    return kExitUsageError;
  }

  const TaskNames names{task->taskName(), task->functionName(), task->preamble()};
  const std::u16string outputPath = outputPathFor(settings, *task);
  ComPtr<IUnknown> options;
  HostOptions* fileOptions = nullptr;
  StreamCodeTarget* codeTarget = nullptr;
  if (settings.toStandardOutput) {
    codeTarget = StreamCodeTarget::create(names, stdout, options);
  } else {
    fileOptions = HostOptions::create(names, outputPath, settings.bareLineFeeds, options);
  }

  const RunResult result = generate(*task, options.get());
  std::fflush(stdout);
  if (FAILED(result.status)) {
    reportFailure(result,
                  codeTarget != nullptr ? codeTarget->failureCause() : fileOptions->failureCause());
    return kExitGenerationFailed;
  }
  if (result.status != S_OK) {
    std::cerr << "cancelled" << std::endl;
    return kExitGenerationFailed;
  }
  if (codeTarget != nullptr) {
    if (std::ferror(stdout)) {
      std::cerr << "orvek-codegen: error: cannot write to standard output" << std::endl;
      return kExitGenerationFailed;
    }
    return kExitSuccess;
  }
  if (task->request()->stepCount == 0) {
    std::cout << "nothing generated: the task has no steps" << std::endl;
    return kExitSuccess;
  }
  std::string source;
  std::string header;
  writtenFiles(fileOptions->storedOutputPath().value_or(outputPath), source, header);
  std::cout << "wrote " << source << " and " << header << std::endl;
  return kExitSuccess;
}

void addGenerateCommand(CLI::App& app, std::function<int()>& action) {
  CLI::App* command =
      app.add_subcommand("generate", "Generate a C source file and a header from a task file");
  command->group("Commands");
  auto settings = std::make_shared<GenerateSettings>();
  command->add_option("TASK", settings->taskPath, "Task file (JSON) naming the steps to generate")
      ->required()
      ->type_name("FILE");
  CLI::Option* output =
      command
          ->add_option("-o,--output", settings->outputPath,
                       "Source file to write (\".c\" is added when missing); the header goes "
                       "beside it")
          ->type_name("PATH");
  command
      ->add_flag("--stdout", settings->toStandardOutput,
                 "Print the source and then the header instead of writing files")
      ->excludes(output);
  command->add_flag("--lf", settings->bareLineFeeds,
                    "Write files with bare line feeds instead of CR LF");
  command->footer(
      "--output is relative to the working directory. Without it the files go to the task's\n"
      "\"output\", relative to the task file's folder; without either, the program asks on\n"
      "the terminal.\n"
      "Exit status: 0 generated, 1 generation failed or cancelled, 2 usage error or a task\n"
      "file that cannot be read or is not a valid task.");
  command->callback([&action, settings, output] {
    settings->outputGiven = output->count() > 0;
    action = [settings] { return runGenerate(*settings); };
  });
}

}  // namespace OrvekHost
