#include "engine/emitted_functions.h"

namespace CCodeGenerator {

void writeSharedConstruct(const CodeConstruct& construct, std::string& text) {
  std::string constructText;
  construct.getText(constructText);
  text += constructText;
}

void writeSharedFunctionPrototype(const Function& function, std::string& text) {
  std::string declaration;
  function.getDeclarationText(declaration);
  text += declaration + "\n";
}

void EmittedFunctions::writeTemplatePrototype(const TemplateFunction& function, std::string& text) {
  const std::string& name = function.getName();
  if (prototypeNames_.contains(name))
    return;
  std::string declaration;
  function.getDeclarationText(declaration);
  text += declaration + "\n";
  prototypeNames_.insert(name);
}

void EmittedFunctions::writeFunctionDefinition(const Function& function, std::string& text) {
  const std::string& name = function.getName();
  if (definitionNames_.contains(name))
    return;
  std::string definition;
  function.getText(definition);
  text += definition;
  definitionNames_.insert(name);
}

}  // namespace CCodeGenerator
