#include "host/commands/command_line.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frontend/parse_dump.h"
#include "frontend/template_check.h"
#include "host/check/diagnostic_format.h"
#include "host/check/diagnostics_json.h"
#include "host/commands/dump_json.h"
#include "host/commands/generate_command.h"
#include "host/commands/graph_command.h"
#include "host/commands/json_document.h"
#include "host/commands/lsp_command.h"
#include "host/commands/schema_command.h"
#include "host/module/module_host.h"
#include "platform/text/unicode.h"

#ifndef ORVEK_PROGRAM_VERSION
#error "ORVEK_PROGRAM_VERSION must name the program's version (the CMake project version)"
#endif

namespace OrvekHost {

using CCodeGenerator::toUtf8;

namespace {

constexpr const char* kProgramName = "orvek-codegen";
constexpr const char* kProgramVersion = ORVEK_PROGRAM_VERSION;

// The report is written to std::cout; flush both the stream and the C stdio
// buffer around it, so that nothing written through either comes out of order.
void flushStandardOutput() {
  std::cout.flush();
  std::fflush(stdout);
}

int exitStatusOf(bool parsed) {
  return parsed ? kExitSuccess : kExitTemplateErrors;
}

struct CheckOptions {
  std::vector<std::string> templatePaths;
  std::string format = "text";
};

struct DumpOptions {
  std::string templatePath;
  std::string format = "text";
};

// check and dump parse each template once, here, and write every format
// from what that one parse recorded.  The text formats are printed with the
// front end's own writer, the one behind the module's Test_ParseFile and
// Test_ParseFileAndDisplayResults, so that the bytes are the module's; the
// exit status comes from the same parse.
int runCheck(const CheckOptions& options, const ModuleHost& /*host*/) {
  bool allParsed = true;
  if (options.format == "json") {
    nlohmann::ordered_json records = nlohmann::ordered_json::array();
    for (const std::string& path : options.templatePaths) {
      const CCodeGenerator::TemplateCheckResult result = CCodeGenerator::checkTemplateFile(path);
      allParsed = allParsed && result.ok;
      for (nlohmann::ordered_json& record : diagnosticsJson(path, result)) {
        records.push_back(std::move(record));
      }
    }
    std::cout << jsonDocumentText(records);
    flushStandardOutput();
    return exitStatusOf(allParsed);
  }
  for (const std::string& path : options.templatePaths) {
    if (options.format == "gcc") {
      const CCodeGenerator::TemplateCheckResult result = CCodeGenerator::checkTemplateFile(path);
      std::cout << formatGccCheckReport(path, result);
      allParsed = allParsed && result.ok;
      continue;
    }
    flushStandardOutput();
    // The program ends after the last report: its template is left to the
    // end of the process, and each one before is destroyed, so that the
    // memory is that of the largest, not of all of them.
    const auto afterward = &path == &options.templatePaths.back()
                               ? CCodeGenerator::ParsedTemplateAfterward::kKeepUntilExit
                               : CCodeGenerator::ParsedTemplateAfterward::kDestroy;
    if (options.templatePaths.size() == 1) {
      allParsed = CCodeGenerator::parseFileAndReport(path, std::cout, afterward);
      continue;
    }
    // Of several files each report is named: a report of errors starts with
    // the file's name already, "No parse errors" gets it in front.
    std::ostringstream report;
    const bool parsed = CCodeGenerator::parseFileAndReport(path, report, afterward);
    if (parsed)
      std::cout << path << ":\n";
    std::cout << report.view();
    allParsed = parsed && allParsed;
  }
  flushStandardOutput();
  return exitStatusOf(allParsed);
}

int runDump(const DumpOptions& options, const ModuleHost& /*host*/) {
  flushStandardOutput();
  if (options.format == "json") {
    CCodeGenerator::CheckedTemplate checked = CCodeGenerator::checkTemplate(options.templatePath);
    writeDumpJson(options.templatePath, checked, std::cout);
    flushStandardOutput();
    // The program ends here: the template need not be destroyed.
    CCodeGenerator::keepUntilExit(std::move(checked.parsed));
    return exitStatusOf(checked.check.ok);
  }
  const bool parsed = CCodeGenerator::parseFileAndDisplayResults(
      options.templatePath, std::cout, CCodeGenerator::ParsedTemplateAfterward::kKeepUntilExit);
  flushStandardOutput();
  return exitStatusOf(parsed);
}

std::string versionText(const VersionTriple& triple) {
  return std::to_string(triple.major) + "." + std::to_string(triple.minor) + "." +
         std::to_string(triple.build);
}

std::string textOrNone(const std::optional<std::u16string>& text) {
  return text ? "\"" + toUtf8(*text) + "\"" : "(none)";
}

// The package and the generators as the module registered them, in the
// order of registration.
int runGenerators(const ModuleHost& host) {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
  host.module().exports().hbwGetFrameworkBuildVersion(&major, &minor, &build);
  std::cout << "module: " << host.module().path() << "\n"
            << "framework build version: " << major << "." << minor << "." << build << "\n";

  const std::optional<PackageInfo>& package = host.helper().package();
  if (package) {
    std::cout << "package: \"" << toUtf8(package->name) << "\"\n"
              << "  folder: \"" << toUtf8(package->folder) << "\"\n"
              << "  vendor: \"" << toUtf8(package->vendor) << "\"\n"
              << "  web address: \"" << toUtf8(package->webAddress) << "\"\n"
              << "  identifier: " << guidText(package->packageId) << "\n"
              << "  second identifier: " << guidText(package->secondId) << "\n"
              << "  versions: " << versionText(package->versions[0]) << ", "
              << versionText(package->versions[1]) << ", " << versionText(package->versions[2])
              << "\n";
  } else {
    std::cout << "package: none announced\n";
  }

  const std::vector<RegisteredGenerator>& generators = host.helper().generators();
  std::cout << "generators: " << generators.size() << "\n";
  for (const RegisteredGenerator& registered : generators) {
    const GeneratorDescription description = describeGenerator(*registered.generator);
    std::cout << "  " << textOrNone(description.name) << "\n"
              << "    description: " << textOrNone(description.description) << "\n"
              << "    identifier: " << guidText(description.identifier) << "\n"
              << "    registered as: " << guidText(registered.classId) << "\n";
  }
  std::cout << std::flush;
  return kExitSuccess;
}

// The program's version, and the framework build version of the module
// that it would load.  A module that cannot be loaded is said so on
// standard error; the program's version is printed all the same.
int runVersion(const std::string& modulePath) {
  std::cout << kProgramName << " " << kProgramVersion << "\n";
  try {
    const std::unique_ptr<LoadedModule> module = LoadedModule::open(locateModule(modulePath));
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    module->exports().hbwGetFrameworkBuildVersion(&major, &minor, &build);
    std::cout << "module: " << module->path() << "\n"
              << "framework build version: " << major << "." << minor << "." << build << "\n";
  } catch (const ModuleError& error) {
    flushStandardOutput();
    std::cerr << kProgramName << ": warning: " << error.what()
              << "; its framework build version is unknown" << std::endl;
  }
  flushStandardOutput();
  return kExitSuccess;
}

// Accepts exactly the names in `formats`, "text" first.
CLI::Validator formatValidator(std::vector<std::string> formats) {
  return CLI::Validator(
      [formats](const std::string& value) {
        std::string names;
        for (const std::string& format : formats) {
          if (value == format) {
            return std::string();
          }
          names += names.empty() ? format : (&format == &formats.back() ? " or " : ", ") + format;
        }
        return "unknown format '" + value + "' (use " + names + ")";
      },
      "");
}

// --format, which takes exactly the names in `formats`, "text" first.
void addFormatOption(CLI::App& command, std::string& format, const std::string& description,
                     std::vector<std::string> formats) {
  command.add_option("--format", format, description)
      ->type_name("FORMAT")
      ->check(formatValidator(std::move(formats)));
}

// When `command` is chosen, its action is `run` on its options, once the
// module is loaded.
template <typename Options>
void runWhenChosen(CLI::App& command, CommandAction& action, const std::string& modulePath,
                   std::shared_ptr<Options> options,
                   int (*run)(const Options&, const ModuleHost&)) {
  command.callback([&action, &modulePath, options, run] {
    action = withModule(modulePath,
                        [options, run](const ModuleHost& host) { return run(*options, host); });
  });
}

void addTemplateArgument(CLI::App& command, std::string& path) {
  command.add_option("TEMPLATE", path, "Template file to parse")->required()->type_name("FILE");
}

void addTemplateArguments(CLI::App& command, std::vector<std::string>& paths) {
  command.add_option("TEMPLATE", paths, "Template files to parse, one after the other")
      ->required()
      ->type_name("FILE");
}

void addCheckCommand(CLI::App& app, CommandAction& action, const std::string& modulePath) {
  CLI::App* command =
      addCommand(app, "check", "Parse template files and report whether each is valid");
  auto options = std::make_shared<CheckOptions>();
  addTemplateArguments(*command, options->templatePaths);
  addFormatOption(*command, options->format,
                  "text (default), gcc: one FILE:LINE:COLUMN: error|warning: MESSAGE line "
                  "per problem, or json: one list of {file, line, column, severity, message}",
                  {"text", "gcc", "json"});
  command->footer(
      "The text format prints \"No parse errors\" or the parser's report; the gcc and json\n"
      "formats give the errors, or the warnings of a valid template, and nothing (json: [])\n"
      "without either. Several templates are checked one after the other.\n"
      "Warnings never change the exit status.\n"
      "Exit status: 0 all valid, 1 template errors or the module cannot be loaded, 2 usage\n"
      "error.");
  runWhenChosen(*command, action, modulePath, options, runCheck);
}

void addDumpCommand(CLI::App& app, CommandAction& action, const std::string& modulePath) {
  CLI::App* command =
      addCommand(app, "dump",
                 "Parse a template file and print everything the parser found, section by section");
  auto options = std::make_shared<DumpOptions>();
  addTemplateArgument(*command, options->templatePath);
  addFormatOption(*command, options->format,
                  "text (default) or json: one JSON document (docs/dump-schema.md)",
                  {"text", "json"});
  command->footer(
      "Exit status: 0 valid, 1 template errors (the report is printed) or the module cannot\n"
      "be loaded, 2 usage error.");
  runWhenChosen(*command, action, modulePath, options, runDump);
}

void addGeneratorsCommand(CLI::App& app, CommandAction& action, const std::string& modulePath) {
  CLI::App* command = addCommand(
      app, "generators", "Load the module and list the package and code generators it registers");
  command->footer(
      "Shows the package as the module announced it and, for each code generator, the name,\n"
      "description and identifier it returns and the class identifier it was registered "
      "under.\n"
      "Exit status: 0 listed, 1 the module cannot be loaded, 2 usage error.");
  command->callback([&action, &modulePath] { action = withModule(modulePath, runGenerators); });
}

// The command named on the command line, or null if none was.
const CLI::App* chosenCommand(const CLI::App& app) {
  const std::vector<CLI::App*> commands = app.get_subcommands();
  return commands.empty() ? nullptr : commands.front();
}

bool looksLikeOption(const std::string& argument) {
  return argument.size() > 1 && argument[0] == '-';
}

// One line saying what is wrong, in our own words where the library's text
// is vague or spread over several lines.
std::string usageProblem(const CLI::ParseError& error, const CLI::App& app) {
  const CLI::App* command = chosenCommand(app);
  const std::vector<std::string> leftOver = app.remaining(true);
  if (!leftOver.empty()) {
    const std::string& first = leftOver.front();
    if (looksLikeOption(first)) {
      return "unknown option '" + first + "'";
    }
    if (command == nullptr) {
      return "unknown command '" + first + "'";
    }
    return "unexpected argument '" + first + "'";
  }
  // A missing value of --module is worth saying; anything else before a
  // command is the missing command.
  if (command == nullptr && dynamic_cast<const CLI::ArgumentMismatch*>(&error) == nullptr) {
    return "no command given";
  }
  std::string message = error.what();
  for (char& character : message) {
    if (character == '\n' || character == '\r') {
      character = ' ';
    }
  }
  return message;
}

std::string usageErrorLine(const CLI::ParseError& error, const CLI::App& app) {
  std::string helpCommand = kProgramName;
  if (const CLI::App* command = chosenCommand(app)) {
    helpCommand += " " + command->get_name();
  }
  return std::string(kProgramName) + ": error: " + usageProblem(error, app) + "; try '" +
         helpCommand + " --help'";
}

// The help shows a flag that takes an optional value as "--verify", not as
// the "--verify{}" it is declared with (its empty default value).
class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_option_name(const CLI::Option* option, bool isPositional) const override {
    std::string name = CLI::Formatter::make_option_name(option, isPositional);
    for (std::string::size_type brace = name.find("{}"); brace != std::string::npos;
         brace = name.find("{}"))
      name.erase(brace, 2);
    return name;
  }
};

}  // namespace

CLI::App* addCommand(CLI::App& app, const std::string& name, const std::string& description) {
  CLI::App* command = app.add_subcommand(name, description);
  command->group("Commands");
  return command;
}

CommandAction withModule(const std::string& modulePath,
                         std::function<int(const ModuleHost&)> work) {
  return [&modulePath, work = std::move(work)] { return runWithModule(modulePath, work); };
}

int runCommandLine(int argc, char** argv) {
  CLI::App app(
      "Generates C code from task files with the code generators of the plug-in module\n"
      "OrvekCodeGen.hbw, and checks code-generation templates and shows how they are\n"
      "understood.",
      kProgramName);
  app.set_help_flag("-h,--help", "Show this help and exit");
  app.formatter(std::make_shared<HelpFormatter>());
  app.get_formatter()->label("SUBCOMMAND", "COMMAND");
  app.require_subcommand(1);
  // --module may also follow the command's own arguments.
  app.fallthrough();
  std::string modulePath;
  app.add_option("--module", modulePath,
                 "The plug-in module to load; default $ORVEK_MODULE (an empty value counts as "
                 "none), else OrvekCodeGen.hbw beside the program, else in lib/orvek-codegen/ "
                 "beside the program's folder")
      ->type_name("PATH");
  // Defined after --module, so that the module path is read when the
  // version's callback interrupts the parse.
  app.add_flag_callback(
      "--version", [] { throw CLI::CallForVersion("", 0); },
      "Show the program's version and the module's framework build version, and exit");
  app.footer(
      "Every command but lsp and schema loads the module first.\n"
      "Exit status: 0 success, 1 template errors, a failed or cancelled generation, or a\n"
      "module that cannot be loaded, 2 usage error, a task file that cannot be read or is\n"
      "not a valid task, or a file that may not be written where the run would write it.\n"
      "Run 'orvek-codegen COMMAND --help' for the arguments of a command.");

  // One add...Command function per command; each sets the action when chosen.
  CommandAction action;
  addCheckCommand(app, action, modulePath);
  addDumpCommand(app, action, modulePath);
  addGenerateCommand(app, action, modulePath);
  addGeneratorsCommand(app, action, modulePath);
  addGraphCommand(app, action, modulePath);
  addLspCommand(app, action);
  addSchemaCommand(app, action);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForVersion&) {
    return runVersion(modulePath);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      app.exit(error);  // --help: prints the help of the command it was given to
      return kExitSuccess;
    }
    std::cerr << usageErrorLine(error, app) << std::endl;
    return kExitUsageError;
  }
  // Memory may run out anywhere: reading a task, checking it, a report.  It
  // is said in one line; whatever a command writes is replaced whole, so
  // nothing is left half written.
  try {
    return action();
  } catch (const std::bad_alloc&) {
    flushStandardOutput();
    std::cerr << kProgramName << ": error: out of memory" << std::endl;
    return kExitGenerationFailed;
  }
}

}  // namespace OrvekHost
