#include "host/commands/schema_command.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <string>

#include "frontend/error_manager.h"
#include "frontend/parse_template.h"
#include "host/commands/command_line.h"
#include "host/commands/json_document.h"
#include "host/commands/task_schema.h"

namespace OrvekHost {

namespace {

int runSchema(const std::string& templatePath) {
  CCodeGenerator::CCodeGenErrorManager errors;
  const std::unique_ptr<const CCodeGenerator::Template> parsed =
      CCodeGenerator::parseTemplate(templatePath, errors);
  if (parsed == nullptr) {
    std::cerr << errors.buildReport() << std::flush;
    return kExitTemplateErrors;
  }
  std::cout << jsonDocumentText(taskSchemaFor(*parsed, templatePath)) << std::flush;
  return kExitSuccess;
}

}  // namespace

void addSchemaCommand(CLI::App& app, std::function<int()>& action) {
  CLI::App* command = addCommand(
      app, "schema",
      "Print the JSON schema of task files specialised to a template, for schema-aware editors");
  auto templatePath = std::make_shared<std::string>();
  command->add_option("TEMPLATE", *templatePath, "Template file whose tasks the schema describes")
      ->required()
      ->type_name("FILE");
  command->footer(
      "The schema (JSON Schema 2020-12) is docs/task.schema.json with the template's template\n"
      "functions as the values of a step's \"function\", and for each its parameter names and\n"
      "the kinds of value each takes. The command needs no module.\n"
      "Exit status: 0 printed, 1 the template has errors (its report is printed on standard\n"
      "error), 2 usage error.");
  command->callback(
      [&action, templatePath] { action = [templatePath] { return runSchema(*templatePath); }; });
}

}  // namespace OrvekHost
