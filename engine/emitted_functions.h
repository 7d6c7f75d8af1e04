// The texts of the shared constructs and functions, and the lists of one run
// that keep every prototype and definition to one copy.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "model/code_construct.h"
#include "model/function.h"
#include "model/template_function.h"

namespace CCodeGenerator {

void writeSharedConstruct(const CodeConstruct& construct, std::string& text);
void writeSharedFunctionPrototype(const Function& function, std::string& text);

// The names of the template functions whose prototype, and of the functions
// whose definition, one run has written; compared byte for byte.
class EmittedFunctions {
 public:
  EmittedFunctions() = default;
  EmittedFunctions(const EmittedFunctions&) = delete;
  EmittedFunctions& operator=(const EmittedFunctions&) = delete;

  // Each writes at most once per run per function name.
  void writeTemplatePrototype(const TemplateFunction& function, std::string& text);
  void writeFunctionDefinition(const Function& function, std::string& text);

 private:
  // The names written.
  std::unordered_set<std::string> prototypeNames_;
  std::unordered_set<std::string> definitionNames_;
};

}  // namespace CCodeGenerator
