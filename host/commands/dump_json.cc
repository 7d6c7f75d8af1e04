#include "host/commands/dump_json.h"

#include <stdexcept>

#include "host/check/diagnostics_json.h"

namespace OrvekHost {
namespace {

using CCodeGenerator::CodeConstruct;
using CCodeGenerator::Directive;
using CCodeGenerator::Function;
using CCodeGenerator::LocalVarDecl;
using CCodeGenerator::Parameter;
using CCodeGenerator::Parser;
using CCodeGenerator::SubstitutionList;
using CCodeGenerator::TemplateFunction;
using nlohmann::ordered_json;

// "line" and "column" of the construct's first token; null for a construct
// without tokens.
void addPosition(CodeConstruct& construct, ordered_json& entry) {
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
  std::string value;
  directive.getValueText(value);
  ordered_json entry;
  entry["key"] = directive.key;
  entry["value"] = value;
  // Made by the parser, every directive has the place of its key.
  entry["line"] = directive.keyLine;
  entry["column"] = directive.keyColumn;
  return entry;
}

ordered_json constructJson(const char* kind, CodeConstruct& construct) {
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

// Appends what `make` gives for every element of one of `owner`'s lists,
// walked with its getFirst / getNext pair.
template <typename Owner, typename Class, typename T, typename Make>
void appendEach(ordered_json& list, Owner& owner, bool (Class::*first)(T*&),
                bool (Class::*next)(T*&), Make make) {
  T* element = nullptr;
  for (bool more = (owner.*first)(element); more; more = (owner.*next)(element)) {
    list.push_back(make(*element));
  }
}

// Appends every construct of one list of the parser.
template <typename T>
void addConstructs(ordered_json& constructs, const char* kind, Parser& parser,
                   bool (Parser::*first)(T*&), bool (Parser::*next)(T*&)) {
  appendEach(constructs, parser, first, next,
             [kind](T& construct) { return constructJson(kind, construct); });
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

ordered_json templateFunctionJson(TemplateFunction& function) {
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
  appendEach(parameters, function, &TemplateFunction::getFirstParameter,
             &TemplateFunction::getNextParameter, parameterJson);
  entry["parameters"] = std::move(parameters);
  ordered_json locals = ordered_json::array();
  if (function.isInline()) {
    appendEach(locals, function, &TemplateFunction::getFirstLocalVarDecl,
               &TemplateFunction::getNextLocalVarDecl,
               [](const LocalVarDecl& local) { return ordered_json(local.name); });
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
                                CCodeGenerator::ParsedTemplate& parsed) {
  ordered_json document;
  document["file"] = fileName;
  document["valid"] = parsed.check.ok;
  document["diagnostics"] = diagnosticsJson(fileName, parsed.check);
  if (!parsed.check.ok || parsed.parser == nullptr) {
    return document;
  }
  Parser& parser = *parsed.parser;
  document["excludeMode"] = parser.inExcludeMode();

  ordered_json directives = ordered_json::array();
  appendEach(directives, parser, &Parser::getFirstDirective, &Parser::getNextDirective,
             directiveJson);
  document["directives"] = std::move(directives);
  document["prologue"] = parser.prologueText();

  // In the order of the text dump's sections.
  ordered_json constructs = ordered_json::array();
  addConstructs(constructs, "define", parser, &Parser::getFirstPreprocessorDirective,
                &Parser::getNextPreprocessorDirective);
  addConstructs(constructs, "typedef", parser, &Parser::getFirstTypedef, &Parser::getNextTypedef);
  addConstructs(constructs, "global", parser, &Parser::getFirstGlobalVarDecl,
                &Parser::getNextGlobalVarDecl);
  appendEach(constructs, parser, &Parser::getFirstUtilityFunction, &Parser::getNextUtilityFunction,
             [](Function& utility) {
               ordered_json entry = constructJson("utility", utility);
               std::string declaration;
               utility.getDeclarationText(declaration);
               entry["declaration"] = declaration;
               return entry;
             });
  document["constructs"] = std::move(constructs);

  ordered_json templates = ordered_json::array();
  appendEach(templates, parser, &Parser::getFirstTemplateFunction, &Parser::getNextTemplateFunction,
             templateFunctionJson);
  document["templateFunctions"] = std::move(templates);
  return document;
}

}  // namespace OrvekHost
