#include "host/commands/task_schema.h"

#include <algorithm>
#include <vector>

#include "host/commands/embedded_docs.h"
#include "model/parameter.h"
#include "model/template_function.h"
#include "model/value_fit.h"

namespace OrvekHost {

using nlohmann::ordered_json;

namespace {

// A pattern that matches exactly `name` in any ASCII letter case.
std::string anyCase(const std::string& name) {
  std::string pattern;
  for (const char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter) {
      pattern += '[';
      pattern += static_cast<char>(c | 0x20);
      pattern += static_cast<char>(c & ~0x20);
      pattern += ']';
    } else if (std::string_view("\\^$.|?*+()[]{}/").find(c) != std::string_view::npos) {
      pattern += '\\';
      pattern += c;
    } else {
      pattern += c;
    }
  }
  return pattern;
}

// One of `names`, offered as they are written and taken in any letter case.
ordered_json nameOf(const std::vector<std::string>& names, const std::string& description) {
  std::string alternatives;
  for (const std::string& name : names)
    alternatives += (alternatives.empty() ? "" : "|") + anyCase(name);
  return {{"description", description},
          {"type", "string"},
          {"anyOf", {{{"enum", names}}, {{"pattern", "^(" + alternatives + ")$"}}}}};
}

std::vector<std::string> parameterNames(const CCodeGenerator::TemplateFunction& function) {
  std::vector<std::string> names;
  for (const CCodeGenerator::Parameter* parameter : function.parameters)
    names.push_back(parameter->name);
  return names;
}

// The values a parameter takes.
ordered_json valueOf(const CCodeGenerator::TemplateFunction& function,
                     const CCodeGenerator::Parameter& parameter) {
  std::string declaration;
  parameter.appendDeclarationAsInTemplate(parameter.name, {}, declaration);
  std::string description = declaration + ", a parameter of " + function.getName();
  ordered_json value = {{"$ref", "#/$defs/value"}};
  ordered_json kinds = ordered_json::array();
  if (parameter.isOutput()) {
    description += "; an output (OUT), so a value has no effect";
  } else if (parameter.isTimeStamp()) {
    description += "; a time stamp (TM): a DATE";
    kinds.push_back({{"$ref", "#/$defs/dateValue"}});
  } else {
    kinds.push_back({{"not", {{"$ref", "#/$defs/dateValue"}}}});
  }
  const bool isArray = parameter.isArray() || parameter.arraySizeDirective() != nullptr;
  if (!parameter.isOutput() && CCodeGenerator::isCharArray(parameter)) {
    description += "; an array, or a string that initialises it";
    kinds.push_back({{"anyOf", {{{"$ref", "#/$defs/arrayValue"}}, {{"type", "string"}}}}});
  } else if (!parameter.isOutput() && isArray) {
    description += "; an array";
    kinds.push_back({{"$ref", "#/$defs/arrayValue"}});
  } else if (!parameter.isOutput() && parameter.pointerLevel == 0) {
    kinds.push_back({{"not", {{"$ref", "#/$defs/arrayValue"}}}});
  }
  value["description"] = description;
  if (!kinds.empty())
    value["allOf"] = kinds;
  return value;
}

// The values and links of a step of `function`.
ordered_json stepOf(const CCodeGenerator::TemplateFunction& function) {
  const std::vector<std::string> names = parameterNames(function);
  const std::string parameterDescription = "a parameter of " + function.getName();
  ordered_json byName = ordered_json::object();
  ordered_json anyCaseName = ordered_json::object();
  ordered_json entryKinds = ordered_json::array();
  for (const CCodeGenerator::Parameter* parameter : function.parameters) {
    const ordered_json value = valueOf(function, *parameter);
    byName[parameter->name] = value;
    anyCaseName["^" + anyCase(parameter->name) + "$"] = value;
    entryKinds.push_back(
        {{"if",
          {{"properties", {{"parameter", {{"pattern", "^" + anyCase(parameter->name) + "$"}}}}}}},
         {"then", {{"properties", {{"value", value}}}}}});
  }
  ordered_json valueEntry = {{"properties", {{"parameter", nameOf(names, parameterDescription)}}}};
  if (!entryKinds.empty())
    valueEntry["allOf"] = entryKinds;
  return {{"if",
           {{"properties", {{"function", {{"const", function.getName()}}}}},
            {"required", {"function"}}}},
          {"then",
           {{"properties",
             {{"values",
               {{"oneOf",
                 {{{"type", "object"},
                   {"properties", byName},
                   {"patternProperties", anyCaseName},
                   {"additionalProperties", false}},
                  {{"type", "array"}, {"items", valueEntry}}}}}},
              {"links",
               {{"items",
                 {{"properties", {{"parameter", nameOf(names, parameterDescription)}}}}}}}}}}}};
}

}  // namespace

ordered_json taskSchema() {
  return ordered_json::parse(taskSchemaDocument());
}

ordered_json taskSchemaFor(const CCodeGenerator::Template& templateFile,
                           const std::string& templatePath) {
  ordered_json schema = taskSchema();
  schema["title"] = "orvek-codegen task file for the template " + templatePath;
  std::vector<std::string> functions;
  std::vector<std::string> allParameters;
  ordered_json steps = ordered_json::array();
  for (const CCodeGenerator::TemplateFunction* function : templateFile.templateFunctions()) {
    functions.push_back(function->getName());
    for (const std::string& name : parameterNames(*function)) {
      if (std::find(allParameters.begin(), allParameters.end(), name) == allParameters.end())
        allParameters.push_back(name);
    }
    steps.push_back(stepOf(*function));
  }
  ordered_json& defs = schema["$defs"];
  ordered_json& function = defs["step"]["properties"]["function"];
  function["enum"] = functions;
  function["description"] = function["description"].get<std::string>() +
                            " One of the template functions of " + templatePath +
                            ", matched exactly.";
  if (!steps.empty())
    defs["step"]["allOf"] = steps;
  const std::string anyParameter =
      "a parameter of one of the template functions of " + templatePath;
  defs["link"]["properties"]["from"] =
      nameOf(allParameters, "The parameter of that step that feeds it: " + anyParameter + ".");
  defs["entry"]["properties"]["parameter"] = nameOf(
      allParameters, "The parameter of that step's template function: " + anyParameter + ".");
  defs["dateValue"] = {{"description", "A typed value of type DATE."},
                       {"type", "object"},
                       {"properties", {{"type", {{"const", "DATE"}}}}},
                       {"required", {"type"}}};
  defs["arrayValue"] = {{"description", "An array, or a typed value whose value is an array."},
                        {"anyOf",
                         {{{"type", "array"}},
                          {{"type", "object"},
                           {"properties", {{"value", {{"type", "array"}}}}},
                           {"required", {"value"}}}}}};
  return schema;
}

}  // namespace OrvekHost
