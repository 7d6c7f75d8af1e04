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

  // Empties the emitted-prototype and emitted-definition lists.
  void clearEmittedNames();

  // The names in the order they were written.
  const std::vector<std::string>& emittedPrototypes() const { return prototypes_; }
  const std::vector<std::string>& emittedDefinitions() const { return definitions_; }

 private:
  // In the order written, and hashed for the checks.
  std::vector<std::string> prototypes_;
  std::vector<std::string> definitions_;
  std::unordered_set<std::string> prototypeNames_;
  std::unordered_set<std::string> definitionNames_;
};

}  // namespace CCodeGenerator
