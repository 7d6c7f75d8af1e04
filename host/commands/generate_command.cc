#include "host/commands/generate_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/file_replacement.h"
#include "host/check/diagnostic_format.h"
#include "host/check/task_check.h"
#include "host/check/task_texts.h"
#include "host/check/write_targets.h"
#include "host/commands/command_line.h"
#include "host/commands/dependency_file.h"
#include "host/commands/generated_check.h"
#include "host/commands/output_folders.h"
#include "host/module/error_sink.h"
#include "host/module/host_options.h"
#include "host/module/memory_code_target.h"
#include "host/module/module_host.h"
#include "host/module/module_request.h"
#include "host/task/task_argument.h"
#include "host/task/task_file.h"
#include "host/verify/verification.h"
#include "model/name_conversion.h"
#include "platform/narrow_text.h"
#include "platform/regular_file.h"
#include "platform/text/unicode.h"
#include "plugin/generation_options.h"

namespace OrvekHost {

using CCodeGenerator::fromUtf8;
using CCodeGenerator::toUtf8;

namespace {

constexpr const char16_t* kGeneratorName = u"Orvek Code";
constexpr const char16_t* kExampleGeneratorName = u"Orvek Example Code";

// The program's own conversions of paths between the command line and the
// module's wide strings use the user's character-classification locale, the
// one the generator switches to while it runs; the program's locale is
// restored afterwards.
class UserCtypeLocale {
 public:
  UserCtypeLocale() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    if (current != nullptr)
      previous_ = current;
    std::setlocale(LC_CTYPE, "");
  }
  ~UserCtypeLocale() {
    if (previous_)
      std::setlocale(LC_CTYPE, previous_->c_str());
  }
  UserCtypeLocale(const UserCtypeLocale&) = delete;
  UserCtypeLocale& operator=(const UserCtypeLocale&) = delete;

 private:
  std::optional<std::string> previous_;
};

std::u16string outputPathFor(const GenerateSettings& settings, const TaskFile& task) {
  std::u16string path;
  if (settings.outputGiven) {
    narrowToUtf16(settings.outputPath, path);
  } else if (task.outputPath()) {
    path = fromUtf8(*task.outputPath());
  }
  return path;
}

// The task's names as the options objects hand them to the module.
std::optional<std::u16string> wide(const std::optional<std::string>& text) {
  if (!text)
    return std::nullopt;
  return fromUtf8(*text);
}

// The files the module would write for an output path, which --check
// compares: the module's own rule of their names.
void writtenFiles(const std::u16string& outputPath, std::string& source, std::string& header) {
  std::string path;
  utf16ToNarrow(std::u16string_view(outputPath), path);
  CCodeGenerator::OutputFilePaths files = CCodeGenerator::outputFilePaths(path);
  source = std::move(files.source);
  header = std::move(files.header);
}

// The task's name, which names the header's include guard: the task's own,
// or else the base name of the header that the output path gives
// ("pipeline" for pipeline.h), so that the headers of two tasks without a
// name keep their guards apart; without a path the module's default.
std::optional<std::u16string> taskNameFor(const TaskFile& task, const std::u16string& outputPath) {
  if (task.taskName() || outputPath.empty())
    return wide(task.taskName());
  std::string source;
  std::string header;
  writtenFiles(outputPath, source, header);
  std::string base = std::filesystem::path(header).filename().string();
  base.resize(base.size() - 2);  // the ".h"
  std::u16string name;
  narrowToUtf16(base, name);
  return name;
}

std::string statusText(HRESULT status) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(status));
  return text;
}

// Whether the save dialog that an empty output path opens could ask anyone:
// it asks on the controlling terminal.
bool hasControllingTerminal() {
  const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0)
    return false;
  close(terminal);
  return true;
}

// What the dependency file of a run names: the inputs of every task that
// it generated, each once, and the files it must never replace.
struct DependencyInputs {
  std::vector<std::string> inputs;
  std::vector<CCodeGenerator::ProtectedFile> protectedFiles;
};

// The files the generation of `task` reads: none, after saying why, when a
// path cannot be written so that Make and Ninja read it back.
std::optional<std::vector<std::string>> dependencyInputs(const std::string& path,
                                                         const TaskFile& task,
                                                         const GenerateSettings& settings) {
  std::string templatePath;
  CCodeGenerator::NameConversion().pathFromUtf8(task.task().templatePathOf(task.task().steps[0]),
                                                templatePath);
  std::vector<std::string> inputs = generationInputs(settings.taskPath, templatePath);
  try {
    static_cast<void>(dependencyRule({path}, inputs));
    return inputs;
  } catch (const DependencyFileError& failure) {
    std::cerr << "orvek-codegen: error: cannot write the dependency file '" << path
              << "': " << failure.what() << std::endl;
    return std::nullopt;
  }
}

// A dependency file that is a FIFO, a device or a folder is refused before
// anything is generated.
bool dependencyFileIsWritable(const std::string& path) {
  struct stat status {};
  std::string target;
  if (CCodeGenerator::followLinks(path, target) != 0 || ::stat(target.c_str(), &status) != 0 ||
      S_ISREG(status.st_mode))
    return true;
  const std::string reason = S_ISDIR(status.st_mode)
                                 ? std::string(std::strerror(EISDIR))
                                 : CCodeGenerator::notRegularFileReason(status.st_mode);
  std::cerr << "orvek-codegen: error: cannot write the dependency file '" << path << "': " << reason
            << std::endl;
  return false;
}

// Replaces the dependency file whole with the rule that names `inputs`;
// false, after saying why, when it cannot.  It is never a task file, a
// source or a header of the run, and without --force it replaces only a
// rule written before.
bool writeDependencyFile(const std::string& path, const DependencyInputs& inputs,
                         const GenerateSettings& settings) {
  const std::string rule = dependencyRule({path}, inputs.inputs);
  CCodeGenerator::ReplacementPolicy policy;
  policy.protectedFiles = inputs.protectedFiles;
  if (!settings.force)
    policy.refusal = notDependencyFileReason;
  policy.replaceLinkedFiles = settings.force;
  const std::optional<CCodeGenerator::ReplacementFailure> failure =
      writeDependencyRule(path, rule, policy);
  if (!failure)
    return true;
  std::cerr << "orvek-codegen: error: cannot write the dependency file '" << path
            << "': " << failure->reason << std::endl;
  return false;
}

// Says each of `records` and whether there was an error among them.
bool reportedErrors(const CCodeGenerator::DiagnosticCollector& records) {
  writeRecords(records, std::cerr);
  return records.hasErrors();
}

// --check after the generation: the texts as the files would get them,
// compared with the files.
int reportCheck(const GenerateSettings& settings, const std::u16string& outputPath,
                const MemoryCodeTarget& target) {
  std::string source;
  std::string header;
  writtenFiles(outputPath, source, header);
  const CheckOutcome outcome =
      checkGeneratedFiles({{source, fileBytes(target.source(), settings.bareLineFeeds)},
                           {header, fileBytes(target.header(), settings.bareLineFeeds)}},
                          settings.diff, std::cout, std::cerr);
  if (outcome != CheckOutcome::kUpToDate)
    return kExitGenerationFailed;
  std::cout << "up to date: " << source << " and " << header << std::endl;
  return kExitSuccess;
}

// "wrote A and B", "unchanged A and B", or "wrote A, unchanged B": a file
// that already held what was generated is left as it was.
std::string writtenFilesLine(const std::string& source, bool sourceUnchanged,
                             const std::string& header, bool headerUnchanged) {
  const char* const sourceWord = sourceUnchanged ? "unchanged " : "wrote ";
  if (sourceUnchanged == headerUnchanged)
    return sourceWord + source + " and " + header;
  return sourceWord + source + ", " + (headerUnchanged ? "unchanged " : "wrote ") + header;
}

// One generation through the module's generator, with an options object or
// code target and an error sink; what a failure or a cancellation prints.
struct GenerationCall {
  IhbwCodeGenerator& generator;
  const ModuleRequest& request;

  // kExitSuccess once the module generated; `cause` is what the options
  // object was told of a failure; `asksForPath` says whether a save dialog
  // could have been shown.
  int run(IUnknown* options, const std::string& cause, bool asksForPath,
          const std::u16string& outputPath) const {
    ComPtr<IhbwErrorSink> sinkHolder;
    const ErrorSink* const sink = ErrorSink::create(
        std::cerr, [&cause](HRESULT) { return cause; }, sinkHolder);
    const HRESULT status = generator.GenerateCode(request.get(), options, sinkHolder.get());
    std::fflush(stdout);
    if (FAILED(status)) {
      if (sink->reports().empty()) {
        const std::string silent =
            "the code generator failed with status " + statusText(status) + " and sent no message";
        std::cerr << (cause.empty() ? "orvek-codegen: error: " + silent + "\n"
                                    : failureLines(cause, silent))
                  << std::flush;
      }
      return kExitGenerationFailed;
    }
    if (status != S_OK) {
      // Without a path and without a terminal nobody was asked; say how to
      // give a path.  A user who declined at the prompt knows why.
      if (asksForPath && outputPath.empty() && !hasControllingTerminal()) {
        std::cerr << "orvek-codegen: error: cancelled: no output path and no terminal to ask for "
                     "one; give -o PATH or the task's \"output\""
                  << std::endl;
      } else {
        std::cerr << "cancelled" << std::endl;
      }
      return kExitGenerationFailed;
    }
    return kExitSuccess;
  }
};

// The name of the generated source as a compiler sees it: the file it is
// written to, or, printed, the file the task names, or the module's
// proposal.
std::string generatedSourceName(const GenerateSettings& settings, const TaskFile& task,
                                const std::u16string& outputPath) {
  std::u16string path = outputPath;
  if (path.empty() && settings.toStandardOutput && task.outputPath())
    path = fromUtf8(*task.outputPath());
  if (path.empty())
    return "GeneratedCode.c";
  std::string source;
  std::string header;
  writtenFiles(path, source, header);
  return source;
}

// The folder of a file, as an absolute path, for a compiler's include path.
std::string absoluteFolderOf(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::absolute(std::filesystem::path(path), ignored).parent_path().string();
}

// Compiles what `target` received with the user's compilers.
VerifyOutcome verifyTexts(const GenerateSettings& settings, const TaskFile& task,
                          const std::u16string& outputPath, const std::string& sourceName,
                          const MemoryCodeTarget& target) {
  VerifySettings verify;
  verify.compiler = settings.verifyCompiler.empty() ? defaultCompiler() : settings.verifyCompiler;
  verify.cxxRequired = !settings.verifyCxxCompiler.empty();
  verify.cxxCompiler = verify.cxxRequired ? settings.verifyCxxCompiler : defaultCxxCompiler();
  verify.flags = settings.verifyFlags;
  std::string templatePath;
  CCodeGenerator::NameConversion().pathFromUtf8(task.task().templatePathOf(task.task().steps[0]),
                                                templatePath);
  verify.includeFolders = {absoluteFolderOf(templatePath), absoluteFolderOf(settings.taskPath)};

  GeneratedTexts texts;
  texts.sourcePath = sourceName;
  std::string source;
  std::string header;
  writtenFiles(outputPath.empty() ? fromUtf8(sourceName) : outputPath, source, header);
  texts.headerPath = header;
  texts.sourceText = target.source();
  texts.headerText = target.header();
  texts.map = CCodeGenerator::SourceMap::parse(target.sourceMap());
  texts.templateName = templatePath;
  for (const CCodeGenerator::TaskStep& step : task.task().steps)
    texts.stepNames.push_back(task.task().names[step.function]);
  return verifyGenerated(verify, texts);
}

// kExitSuccess when what was printed reached standard output; otherwise says
// it could not.
int standardOutputStatus() {
  std::fflush(stdout);
  if (std::ferror(stdout)) {
    std::cerr << "orvek-codegen: error: cannot write to standard output" << std::endl;
    return kExitGenerationFailed;
  }
  return kExitSuccess;
}

// --verify: the texts are generated in memory first, with the map of where
// each line came from, and compiled; nothing is written or printed unless
// the compilers take them.  The status that ends the run (a failure, or the
// end of --stdout and --check), or none when the files are to be written
// next, `verifiedWith` then saying how they were verified.
std::optional<int> verifyFirst(const GenerateSettings& settings, const TaskFile& task,
                               const GenerationCall& call, const TaskNames& names,
                               const std::u16string& outputPath, const std::string& sourceName,
                               std::string& verifiedWith) {
  ComPtr<IUnknown> options;
  MemoryCodeTarget* const target = MemoryCodeTarget::create(names, options);
  target->askForSourceMap();
  if (settings.lineMarkers)
    target->askForLineMarkers(sourceName);
  const int status = call.run(options.get(), target->failureCause(), false, outputPath);
  if (status != kExitSuccess)
    return status;
  const VerifyOutcome outcome = verifyTexts(settings, task, outputPath, sourceName, *target);
  std::cerr << outcome.messages << std::flush;
  if (outcome.kind == VerifyOutcome::Kind::kCannotRun) {
    std::cerr << outcome.problem << "; nothing was written" << std::endl;
    return kExitGenerationFailed;
  }
  if (outcome.kind == VerifyOutcome::Kind::kFailed) {
    std::cerr << "orvek-codegen: error: the generated code does not compile with "
              << outcome.compilerLabel << "; nothing was written" << std::endl;
    return kExitGenerationFailed;
  }
  if (settings.toStandardOutput) {
    std::fwrite(target->source().data(), 1, target->source().size(), stdout);
    std::fwrite(target->header().data(), 1, target->header().size(), stdout);
    return standardOutputStatus();
  }
  if (settings.check)
    return reportCheck(settings, outputPath, *target);
  verifiedWith = " (verified with " + outcome.compilerLabel + ")";
  return std::nullopt;
}

// An option whose value is a path, shown as PATH in the help.
CLI::Option* addPathOption(CLI::App& command, const std::string& names, std::string& path,
                           const std::string& description) {
  return command.add_option(names, path, description)->type_name("PATH");
}

// The generation of the one task settings.taskPath; with --depfile, what
// the dependency file names of it is added to `dependencies` once its files
// are written.
int generateTask(const GenerateSettings& settings, const ModuleHost& host,
                 DependencyInputs& dependencies) {
  const UserCtypeLocale locale;
  // Paths of the command line reach the module as the locale's text.
  for (const auto& [option, path] :
       {std::pair<const char*, const std::string*>{"TASK", &settings.taskPath},
        {"-o", settings.outputGiven ? &settings.outputPath : nullptr}}) {
    const std::string problem = path != nullptr ? commandLinePathProblem(*path) : "";
    if (!problem.empty()) {
      std::cerr << "orvek-codegen: error: " << option << ": " << problem << std::endl;
      return kExitUsageError;
    }
  }
  const std::unique_ptr<TaskFile> task = readTaskArgument(settings.taskPath);
  if (!task)
    return kExitUsageError;
  {
    CCodeGenerator::DiagnosticCollector records;
    checkTaskTexts(*task, settings.taskPath, !settings.outputGiven, records);
    if (reportedErrors(records))
      return kExitUsageError;
  }
  switch (checkTask(*task, settings.taskPath, std::cerr)) {
    case TaskCheckOutcome::kPasses:
      break;
    case TaskCheckOutcome::kTaskErrors:
      return kExitUsageError;
    case TaskCheckOutcome::kTemplateErrors:
      return kExitGenerationFailed;
  }

  const std::u16string generatorName = settings.example ? kExampleGeneratorName : kGeneratorName;
  IhbwCodeGenerator* const generator = host.findGenerator(generatorName);
  if (generator == nullptr) {
    std::cerr << "orvek-codegen: error: the module '" << host.module().path()
              << "' registered no code generator named \"" << toUtf8(generatorName) << "\""
              << std::endl;
    return kExitGenerationFailed;
  }

  const std::u16string outputPath = outputPathFor(settings, *task);
  const TaskNames names{taskNameFor(*task, outputPath), wide(task->functionName()),
                        wide(task->preamble())};
  if (settings.check && outputPath.empty()) {
    std::cerr << "orvek-codegen: error: --check needs the path of the files: give -o PATH or "
                 "the task's \"output\""
              << std::endl;
    return kExitUsageError;
  }
  if (settings.verify && !settings.toStandardOutput && outputPath.empty()) {
    // The files are named before they are compiled, so that the messages
    // name them; a save dialog would come too late.
    std::cerr << "orvek-codegen: error: --verify needs the path of the files: give -o PATH or "
                 "the task's \"output\""
              << std::endl;
    return kExitUsageError;
  }
  if (task->task().steps.empty()) {
    // Nothing to generate: the generator is not asked, so no file is
    // written and nobody is asked for a path.
    std::cerr << "nothing generated: the task has no steps";
    if (!settings.toStandardOutput && !outputPath.empty()) {
      std::string source;
      std::string header;
      writtenFiles(outputPath, source, header);
      std::cerr << "; " << source << " and " << header << " were left as they were";
    }
    std::cerr << std::endl;
    return kExitSuccess;
  }
  // Where the files go, as far as it is known before the module runs.
  std::string sourcePath;
  std::string headerPath;
  if (!outputPath.empty())
    writtenFiles(outputPath, sourcePath, headerPath);
  if (!settings.toStandardOutput) {
    WriteTargets targets;
    targets.taskFileName = settings.taskPath;
    targets.sourcePath = sourcePath;
    targets.headerPath = headerPath;
    targets.fromTaskOutput = !settings.outputGiven && !outputPath.empty();
    targets.writes = !settings.check;
    targets.force = settings.force;
    if (settings.dependencyFileGiven)
      targets.dependencyFile = settings.dependencyFilePath;
    if (!checkWriteTargets(*task, targets, std::cerr))
      return kExitUsageError;
  }
  // The dependency file is checked before anything is written.
  std::optional<std::vector<std::string>> inputs;
  if (settings.dependencyFileGiven) {
    if (!dependencyFileIsWritable(settings.dependencyFilePath))
      return kExitGenerationFailed;
    inputs = dependencyInputs(settings.dependencyFilePath, *task, settings);
    if (!inputs)
      return kExitGenerationFailed;
  }
  const ModuleRequest request(task->task());
  const GenerationCall call{*generator, request};
  const std::string sourceName = generatedSourceName(settings, *task, outputPath);
  std::string verifiedWith;
  if (settings.verify) {
    if (const std::optional<int> ended =
            verifyFirst(settings, *task, call, names, outputPath, sourceName, verifiedWith))
      return *ended;
  }

  ComPtr<IUnknown> options;
  HostOptions* fileOptions = nullptr;
  StreamCodeTarget* codeTarget = nullptr;
  MemoryCodeTarget* checkTarget = nullptr;
  const std::string* cause = nullptr;
  // Missing folders of the files are made for the run and removed again
  // when it writes nothing.
  std::optional<OutputFolders> folders;
  if (settings.toStandardOutput) {
    codeTarget = StreamCodeTarget::create(names, stdout, options);
    if (settings.lineMarkers)
      codeTarget->askForLineMarkers(sourceName);
    cause = &codeTarget->failureCause();
  } else if (settings.check) {
    checkTarget = MemoryCodeTarget::create(names, options);
    if (settings.lineMarkers)
      checkTarget->askForLineMarkers(sourceName);
    cause = &checkTarget->failureCause();
  } else {
    std::vector<std::string> files;
    if (!sourcePath.empty())
      files = {sourcePath, headerPath};
    if (settings.dependencyFileGiven)
      files.push_back(settings.dependencyFilePath);
    folders.emplace(files);
    if (!folders->problem().empty()) {
      std::cerr << "orvek-codegen: error: " << folders->problem() << std::endl;
      return kExitGenerationFailed;
    }
    fileOptions = HostOptions::create(names, outputPath, settings.bareLineFeeds, options);
    if (settings.force)
      fileOptions->allowReplacingAnyFile();
    if (settings.lineMarkers)
      fileOptions->askForLineMarkers(sourceName);
    cause = &fileOptions->failureCause();
  }
  const int status = call.run(options.get(), *cause, fileOptions != nullptr, outputPath);
  if (status != kExitSuccess)
    return status;
  if (codeTarget != nullptr)
    return standardOutputStatus();
  if (checkTarget != nullptr)
    return reportCheck(settings, outputPath, *checkTarget);
  if (!fileOptions->writtenFiles()) {
    std::cerr << "orvek-codegen: error: the module '" << host.module().path()
              << "' generated the files but did not say which it wrote" << std::endl;
    return kExitGenerationFailed;
  }
  folders->keep();
  const std::string& source = fileOptions->writtenFiles()->source;
  const std::string& header = fileOptions->writtenFiles()->header;
  std::cout << writtenFilesLine(source, fileOptions->leftUnchanged(source), header,
                                fileOptions->leftUnchanged(header))
            << verifiedWith << std::endl;
  if (inputs) {
    for (std::string& input : *inputs) {
      if (std::find(dependencies.inputs.begin(), dependencies.inputs.end(), input) ==
          dependencies.inputs.end())
        dependencies.inputs.push_back(std::move(input));
    }
    dependencies.protectedFiles.push_back(
        {settings.taskPath, "the task file, which the run reads"});
    dependencies.protectedFiles.push_back({source, "the source file that the run writes"});
    dependencies.protectedFiles.push_back({header, "the header file that the run writes"});
  }
  return kExitSuccess;
}

}  // namespace

int runGenerate(const GenerateSettings& settings, const ModuleHost& host) {
  // The statuses rank as their numbers do: a usage error over a failed
  // generation over success.
  static_assert(kExitSuccess < kExitGenerationFailed && kExitGenerationFailed < kExitUsageError);
  int worst = kExitSuccess;
  DependencyInputs dependencies;
  GenerateSettings one = settings;
  for (const std::string& path : settings.taskPaths.empty()
                                     ? std::vector<std::string>{settings.taskPath}
                                     : settings.taskPaths) {
    one.taskPath = path;
    worst = std::max(worst, generateTask(one, host, dependencies));
  }
  // The rule of every task, once all of them are written.
  if (settings.dependencyFileGiven && worst == kExitSuccess && !dependencies.inputs.empty() &&
      !writeDependencyFile(settings.dependencyFilePath, dependencies, settings))
    return kExitGenerationFailed;
  return worst;
}

namespace {

// Options that name the files of one task, refused with several tasks.
void refuseWithSeveralTasks(const GenerateSettings& settings, const CLI::Option& output,
                            const CLI::Option& toStandardOutput) {
  if (settings.taskPaths.size() < 2)
    return;
  for (const auto& [option, problem] :
       {std::pair<const CLI::Option*, const char*>{
            &output,
            "--output names the files of one task; without it each task's files go "
            "to its \"output\""},
        {&toStandardOutput, "--stdout prints the code of one task; give one TASK"}}) {
    if (option->count() > 0)
      throw CLI::ValidationError(problem);
  }
}

}  // namespace

void addGenerateCommand(CLI::App& app, std::function<int()>& action,
                        const std::string& modulePath) {
  CLI::App* command =
      addCommand(app, "generate", "Generate a C source file and a header from a task file");
  auto settings = std::make_shared<GenerateSettings>();
  command
      ->add_option("TASK", settings->taskPaths,
                   "Task files (JSON) naming the steps to generate; several are generated one "
                   "after the other, each to its \"output\"")
      ->required()
      ->type_name("FILE");
  CLI::Option* output = addPathOption(*command, "-o,--output", settings->outputPath,
                                      "Source file to write (\".c\" is added when missing); the "
                                      "header goes beside it");
  CLI::Option* toStandardOutput =
      command->add_flag("--stdout", settings->toStandardOutput,
                        "Print the source and then the header instead of writing files");
  toStandardOutput->excludes(output);
  // LF is the default; --lf stays for the command lines that ask for it.
  CLI::Option* crLf = command->add_flag_callback(
      "--crlf", [settings] { settings->bareLineFeeds = false; },
      "Write files with CR LF line ends instead of line feeds");
  command
      ->add_flag_callback(
          "--lf", [settings] { settings->bareLineFeeds = true; },
          "Write files with line feeds (the default)")
      ->excludes(crLf);
  command->add_flag("--example", settings->example,
                    "Generate with the module's \"Orvek Example Code\" generator instead of "
                    "\"Orvek Code\"");
  CLI::Option* check =
      command
          ->add_flag("--check", settings->check,
                     "Write nothing: compare what would be written with the files and name each "
                     "one that would change")
          ->excludes(toStandardOutput);
  command
      ->add_flag("--diff", settings->diff,
                 "With --check, show how each file would change as a unified diff")
      ->needs(check);
  CLI::Option* dependencyFile =
      addPathOption(*command, "--depfile", settings->dependencyFilePath,
                    "Also write a Make rule to PATH: the file itself depends on the task "
                    "file, the template and its lookup table (of every TASK)");
  dependencyFile->excludes(toStandardOutput)->excludes(check);
  command->add_flag("--force", settings->force,
                    "Also replace existing files that the generator did not write (without its "
                    "banner), files with other hard links, and a dependency file that is no rule");
  CLI::Option* verify =
      command
          ->add_flag("--verify{}", settings->verifyCompiler,
                     "Before writing or printing anything, compile the source (-std=c99) and "
                     "the header alone as C and C++ with COMPILER ($CC, else cc); on a "
                     "failure write nothing and map each message to its template line")
          ->type_name("[=COMPILER]");
  command
      ->add_option("--verify-flag", settings->verifyFlags,
                   "Add FLAG to the compilers' command lines when verifying (-I, -D, -Werror, "
                   "--sysroot=...); repeatable")
      ->type_name("FLAG")
      ->allow_extra_args(false)
      ->needs(verify);
  command
      ->add_option("--verify-cxx", settings->verifyCxxCompiler,
                   "Compile the header as C++ with COMPILER (default $CXX, else c++ when found)")
      ->type_name("COMPILER")
      ->needs(verify);
  command->add_flag("--line-markers", settings->lineMarkers,
                    "Write #line markers into the source so that compilers and debuggers name "
                    "the template's lines");
  command->footer(
      "--output is relative to the working directory. Without it the files go to the task's\n"
      "\"output\", relative to the task file's folder; without either, the program asks on\n"
      "the terminal.\n"
      "Before generating, the task is checked against its template: mistakes are errors,\n"
      "likely mistakes are warnings, both named by their place in the task file.\n"
      "--check compares with the files in the line ends they would get and prints\n"
      "\"would change: PATH\" for each file that differs or is missing.\n"
      "--depfile writes \"DEPFILE: TASK TEMPLATE TABLE\" in the form of compilers' -MD, on\n"
      "every run; make the dependency file the first output of the rule that generates.\n"
      "Existing files are replaced only when the generator wrote them, never the run's own\n"
      "inputs; the task's \"output\" stays inside the task file's folder.\n"
      "--verify runs the compilers without a shell in a temporary folder, with the\n"
      "template's and the task file's folders on the include path; with --check it checks\n"
      "the texts compared, with --stdout it prints them only when they compile.\n"
      "Several TASKs are generated one after the other with the module loaded once, each\n"
      "to its task's \"output\" and with the messages and lines of a run of its own; a\n"
      "failed task does not stop the others. --check, --diff and --verify apply to each\n"
      "task; --output and --stdout need a single TASK; --depfile writes one rule naming the\n"
      "inputs of every task, once all of them are written.\n"
      "Exit status: 0 generated (with --check: both files up to date), 1 generation failed\n"
      "or cancelled, the generated code does not compile (--verify) or the module cannot be\n"
      "loaded (with --check: a file would change),\n"
      "2 usage error or a task file that cannot be read, is not a valid task or does not\n"
      "fit its template; of several tasks the worst of theirs, 2 over 1 over 0.");
  command->callback([&action, &modulePath, settings, output, dependencyFile, verify,
                     toStandardOutput] {
    refuseWithSeveralTasks(*settings, *output, *toStandardOutput);
    settings->taskPath = settings->taskPaths.front();
    settings->outputGiven = output->count() > 0;
    settings->verify = verify->count() > 0;
    settings->dependencyFileGiven = dependencyFile->count() > 0;
    action = withModule(
        modulePath, [settings](const ModuleHost& host) { return runGenerate(*settings, host); });
  });
}

}  // namespace OrvekHost
