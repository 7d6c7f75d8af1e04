#include "engine/emitted_functions.h"

#include <algorithm>

namespace CCodeGenerator {

std::vector<std::string> emittedPrototypes;
std::vector<std::string> emittedDefinitions;

namespace {

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

void writeSharedConstruct(CodeConstruct& construct, std::string& text) {
  std::string constructText;
  construct.getText(constructText);
  text += constructText;
}

void writeSharedFunctionPrototype(Function& function, std::string& text) {
  std::string declaration;
  function.getDeclarationText(declaration);
  text += declaration + "\n";
}

void writeTemplatePrototype(TemplateFunction& function, std::string& text) {
  const std::string& name = function.getName();
  if (contains(emittedPrototypes, name))
    return;
  std::string declaration;
  function.getDeclarationText(declaration);
  text += declaration + "\n";
  emittedPrototypes.push_back(name);
}

void writeFunctionDefinition(Function& function, std::string& text) {
  const std::string& name = function.getName();
  if (contains(emittedDefinitions, name))
    return;
  std::string definition;
  function.getText(definition);
  text += definition;
  emittedDefinitions.push_back(name);
}

void clearEmittedNames() {
  emittedPrototypes.clear();
  emittedDefinitions.clear();
}

}  // namespace CCodeGenerator
