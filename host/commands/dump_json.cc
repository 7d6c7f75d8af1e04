#include "host/commands/dump_json.h"

#include <span>
#include <stdexcept>

#include "host/check/diagnostics_json.h"

namespace OrvekHost {
namespace {

using CCodeGenerator::CodeConstruct;
using CCodeGenerator::Directive;
using CCodeGenerator::Function;
using CCodeGenerator::LocalVarDecl;
using CCodeGenerator::Parameter;
using CCodeGenerator::SubstitutionList;
using CCodeGenerator::Template;
using CCodeGenerator::TemplateFunction;
using nlohmann::ordered_json;

// "line" and "column" of the construct's first token; null for a construct
// without tokens.
void addPosition(const CodeConstruct& construct, ordered_json& entry) {
  int line = 0;
  int column = 0;
  try {
    construct.getPosition(line, column);
  } catch (const std::logic_error&) {
    entry["line"] = nullptr;
    entry["column"] = nullptr;
    return;
  }
  entry["line"] = line;
  entry["column"] = column;
}

ordered_json directiveJson(const Directive& directive) {
  ordered_json entry;
  entry["key"] = directive.key;
  entry["value"] = directive.valueText();
  // Made by the parser, every directive has the place of its key.
  entry["line"] = directive.keyLine;
  entry["column"] = directive.keyColumn;
  return entry;
}

ordered_json constructJson(const char* kind, const CodeConstruct& construct) {
  std::string name;
  std::string text;
  construct.getName(name);
  construct.getText(text);
  ordered_json entry;
  entry["kind"] = kind;
  entry["name"] = name;
  entry["text"] = text;
  addPosition(construct, entry);
  return entry;
}

// Appends what `make` gives for every element of one of the template's lists.
template <typename T, typename Make>
void appendEach(ordered_json& list, std::span<const T* const> elements, Make make) {
  for (const T* element : elements) {
    list.push_back(make(*element));
  }
}

// Appends every construct of one list of the template.
template <typename T>
void addConstructs(ordered_json& constructs, const char* kind, std::span<const T* const> list) {
  appendEach(constructs, list,
             [kind](const T& construct) { return constructJson(kind, construct); });
}

// INIT or DISCARD code as the dump shows it, without substitutions; null
// without the directive.
ordered_json codeOrNull(bool found, const std::string& code) {
  return found ? ordered_json(code) : ordered_json(nullptr);
}

ordered_json parameterJson(const Parameter& parameter) {
  const SubstitutionList none;
  ordered_json entry;
  entry["name"] = parameter.name;
  entry["type"] = parameter.typeText;
  entry["pointerLevel"] = parameter.pointerLevel;
  entry["array"] = parameter.isArray();
  entry["output"] = parameter.isOutput();
  ordered_json directives = ordered_json::array();
  for (const Directive* directive : parameter.directives) {
    directives.push_back(directiveJson(*directive));
  }
  entry["directives"] = std::move(directives);
  std::string code;
  const bool hasInit = parameter.getInitCode(none, code);
  entry["init"] = codeOrNull(hasInit, code);
  const bool hasDiscard = parameter.getDiscardCode(none, code);
  entry["discard"] = codeOrNull(hasDiscard, code);
  return entry;
}

ordered_json templateFunctionJson(const TemplateFunction& function) {
  const SubstitutionList none;
  std::string text;
  ordered_json entry;
  entry["name"] = function.getName();
  entry["inline"] = function.isInline();
  addPosition(function, entry);
  function.getDeclarationText(text);
  entry["declaration"] = text;
  function.getText(text);
  entry["definition"] = text;
  ordered_json parameters = ordered_json::array();
  for (const Parameter* parameter : function.parameters) {
    parameters.push_back(parameterJson(*parameter));
  }
  entry["parameters"] = std::move(parameters);
  ordered_json locals = ordered_json::array();
  if (function.isInline()) {
    for (const LocalVarDecl* local : function.localVarDecls) {
      locals.push_back(ordered_json(local->name));
    }
  }
  entry["localVariables"] = std::move(locals);
  if (function.isInline()) {
    function.getLocalVarDeclBlockText(none, text);
    entry["localDeclarations"] = text;
    function.getInlineCodeText(none, text);
    entry["inlineCode"] = text;
  } else {
    entry["localDeclarations"] = nullptr;
    entry["inlineCode"] = nullptr;
  }
  return entry;
}

}  // namespace

nlohmann::ordered_json dumpJson(const std::string& fileName,
                                const CCodeGenerator::CheckedTemplate& checked) {
  ordered_json document;
  document["file"] = fileName;
  document["valid"] = checked.check.ok;
  document["diagnostics"] = diagnosticsJson(fileName, checked.check);
  if (!checked.check.ok || checked.parsed == nullptr) {
    return document;
  }
  const Template& parsed = *checked.parsed;
  document["excludeMode"] = parsed.inExcludeMode();

  ordered_json directives = ordered_json::array();
  appendEach(directives, parsed.directives(), directiveJson);
  document["directives"] = std::move(directives);
  document["prologue"] = parsed.prologueText();

  // In the order of the text dump's sections.
  ordered_json constructs = ordered_json::array();
  addConstructs(constructs, "define", parsed.defines());
  addConstructs(constructs, "typedef", parsed.typedefs());
  addConstructs(constructs, "global", parsed.globalVarDecls());
  appendEach(constructs, parsed.utilityFunctions(), [](const Function& utility) {
    ordered_json entry = constructJson("utility", utility);
    std::string declaration;
    utility.getDeclarationText(declaration);
    entry["declaration"] = declaration;
    return entry;
  });
  document["constructs"] = std::move(constructs);

  ordered_json templates = ordered_json::array();
  appendEach(templates, parsed.templateFunctions(), templateFunctionJson);
  document["templateFunctions"] = std::move(templates);
  return document;
}

}  // namespace OrvekHost
