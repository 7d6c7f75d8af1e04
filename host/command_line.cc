#include "host/command_line.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "frontend/parse_dump.h"
#include "frontend/template_check.h"
#include "host/diagnostic_format.h"
#include "host/generate_command.h"

namespace OrvekHost {
namespace {

constexpr const char* kProgramName = "orvek-codegen";

// The work of the command named on the command line.  A command's parse
// callback sets it; it runs only once the whole command line has parsed.
using CommandAction = std::function<int()>;

// Test_ParseFile and Test_ParseFileAndDisplayResults write to std::cout;
// flush both the stream and the C stdio buffer before anything else runs.
void flushStandardOutput() {
  // The stream goes first: while it is synchronised with stdio, its bytes can land in the buffer
  // of stdout, which the second call then empties. In the opposite order they could stay behind.
  std::cout.flush();
  std::fflush(stdout);
}

int exitStatusOf(const CCodeGenerator::TemplateCheckResult& result) {
  return result.ok ? kExitSuccess : kExitTemplateErrors;
}

struct CheckOptions {
  std::string templatePath;
  std::string format = "text";
};

int runCheck(const CheckOptions& options) {
  if (options.format == "gcc") {
    const CCodeGenerator::TemplateCheckResult result =
        CCodeGenerator::checkTemplateFile(options.templatePath);
    std::cout << formatGccDiagnostics(options.templatePath, result.diagnostics);
    flushStandardOutput();
    return exitStatusOf(result);
  }
  Test_ParseFile(options.templatePath.c_str());
  flushStandardOutput();
  return exitStatusOf(CCodeGenerator::checkTemplateFile(options.templatePath));
}

int runDump(const std::string& templatePath) {
  Test_ParseFileAndDisplayResults(templatePath.c_str());
  flushStandardOutput();
  return exitStatusOf(CCodeGenerator::checkTemplateFile(templatePath));
}

CLI::Validator formatValidator() {
  return CLI::Validator(
      [](const std::string& value) {
        if (value == "text" || value == "gcc") {
          return std::string();
        }
        return "unknown format '" + value + "' (use text or gcc)";
      },
      "");
}

// Every command is a subcommand listed under "Commands" in the program's help.
CLI::App* addCommand(CLI::App& app, const std::string& name, const std::string& description) {
  // The application owns the new command; the returned pointer is valid as long as `app` is.
  CLI::App* command = app.add_subcommand(name, description);
  command->group("Commands");
  return command;
}

void addTemplateArgument(CLI::App& command, std::string& path) {
  // Bound to a single string, the argument takes one word. A second path is left over and is
  // reported by usageProblem as an unexpected argument.
  command.add_option("TEMPLATE", path, "Template file to parse")->required()->type_name("FILE");
}

void addCheckCommand(CLI::App& app, CommandAction& action) {
  CLI::App* command =
      addCommand(app, "check", "Parse a template file and report whether it is valid");
  auto options = std::make_shared<CheckOptions>();
  addTemplateArgument(*command, options->templatePath);
  command
      ->add_option("--format", options->format,
                   "text (default) or gcc: one FILE:LINE:COLUMN: error: MESSAGE line per problem")
      ->type_name("FORMAT")
      ->check(formatValidator());
  command->footer(
      "The text format prints \"No parse errors\" or the parser's report; the gcc format\n"
      "prints nothing for a valid template.\n"
      "Exit status: 0 valid, 1 template errors, 2 usage error.");
  command->callback([&action, options] { action = [options] { return runCheck(*options); }; });
}

void addDumpCommand(CLI::App& app, CommandAction& action) {
  CLI::App* command =
      addCommand(app, "dump",
                 "Parse a template file and print everything the parser found, section by section");
  auto templatePath = std::make_shared<std::string>();
  addTemplateArgument(*command, *templatePath);
  command->footer(
      "Exit status: 0 valid, 1 template errors (the report is printed), 2 usage error.");
  command->callback(
      [&action, templatePath] { action = [templatePath] { return runDump(*templatePath); }; });
}

// The command named on the command line, or null if none was.
const CLI::App* chosenCommand(const CLI::App& app) {
  // Called without a filter, get_subcommands gives the commands seen on the line, not the ones
  // defined. This also works after a failed parse, which is when it is used here.
  const std::vector<CLI::App*> commands = app.get_subcommands();
  return commands.empty() ? nullptr : commands.front();
}

bool looksLikeOption(const std::string& argument) {
  // A lone "-" has length 1 and counts as an ordinary argument; "-q" and "--bogus" count as
  // options.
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
  if (command == nullptr) {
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
  // The hint points to the most specific help: "orvek-codegen check --help" once check was
  // recognised, else "orvek-codegen --help".
  std::string helpCommand = kProgramName;
  if (const CLI::App* command = chosenCommand(app)) {
    helpCommand += " " + command->get_name();
  }
  return std::string(kProgramName) + ": error: " + usageProblem(error, app) + "; try '" +
         helpCommand + " --help'";
}

}  // namespace

int runCommandLine(int argc, char** argv) {
  CLI::App app("Checks code-generation templates and shows how they are understood.", kProgramName);
  app.set_help_flag("-h,--help", "Show this help and exit");
  app.get_formatter()->label("SUBCOMMAND", "COMMAND");
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 success, 1 template errors, 2 usage error.\n"
      "Run 'orvek-codegen COMMAND --help' for the arguments of a command.");

  // One add...Command function per command; each sets the action when chosen.
  CommandAction action;
  addCheckCommand(app, action);
  addDumpCommand(app, action);
  addGenerateCommand(app, action);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      app.exit(error);  // --help: prints the help of the command it was given to
      return kExitSuccess;
    }
    std::cerr << usageErrorLine(error, app) << std::endl;
    return kExitUsageError;
  }
  return action();
}

}  // namespace OrvekHost
