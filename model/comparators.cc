#include "model/comparators.h"

#include "model/code_construct.h"
#include "model/directive.h"
#include "model/func_decl.h"
#include "model/function.h"
#include "model/parameter.h"
#include "model/template_function.h"

namespace CCodeGenerator {
bool CodeConstructEqualityComparator::operator()(const CodeConstruct* construct) const {
  std::string constructName;
  construct->getName(constructName);
  return constructName == name;
}

bool FunctionEqualityComparator::operator()(const Function* function) const {
  return function->getName() == name;
}

bool TemplateFunctionEqualityComparator::operator()(const TemplateFunction* function) const {
  return function->getName() == name;
}

bool FuncDeclEqualityComparator::operator()(const FuncDecl& declaration) const {
  return declaration.name == name;
}

bool DirectiveEqualityComparator::operator()(const Directive* directive) const {
  return directive->key == name;
}

bool ParameterNoCaseNameComparator::operator()(const Parameter* parameter) const {
  return equalsIgnoringAsciiCase(parameter->name, name);
}

}  // namespace CCodeGenerator
