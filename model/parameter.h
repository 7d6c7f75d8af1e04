// A parameter of a template function, and every piece of C text about it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/directive.h"
#include "model/identifier_substitution.h"

namespace CCodeGenerator {

class Parameter {
 public:
  // Takes over the directives, which stay as they are from then on.
  Parameter(const std::string& name, const std::string& typeText, int pointerLevel, bool isArray,
            const std::vector<Directive*>& directives);
  virtual ~Parameter();
  Parameter(const Parameter&) = delete;
  Parameter& operator=(const Parameter&) = delete;

  void getName(std::string& out) const { out = name; }
  bool isArray() const { return isArray_; }
  // The first directive of exactly this key.
  bool findDirective(std::string_view key, Directive*& out) const;
  // Has an OUT directive; asked for every parameter of every step, so
  // looked up once.
  bool isOutput() const { return isOutput_; }
  bool getInitCode(const SubstitutionList& substitutions, std::string& out) const;
  bool getDiscardCode(const SubstitutionList& substitutions, std::string& out) const;
  bool getEnumName(std::string& out) const;
  bool getSizeParamName(std::string& out) const;

  // Text writers; each clears `out` first.
  void writeLocalDeclaration(const std::string& name, const std::string& literal,
                             const std::string& dimensions, std::string& out) const;
  void writeInputParameterDeclaration(const std::string& name,
                                      const SubstitutionList& substitutions,
                                      std::string& out) const;
  void writeOutputParameterDeclaration(const std::string& name,
                                       const SubstitutionList& substitutions,
                                       std::string& out) const;
  void writeOutputLocalDeclaration(const std::string& name, const SubstitutionList& substitutions,
                                   std::string& out) const;
  // Whether writeOutputLocalDeclaration reads its substitutions at all: for
  // the ARRAY_SIZE of an array and for an INITIAL_VALUE, so that callers
  // need not make them otherwise.
  bool outputLocalDeclarationReadsSubstitutions() const;
  // The parameter-list entry exactly as the template declares the parameter
  // (`int *count`, `double data[n]`, `double data[]`), for an output that a
  // step writes through a parameter of the generated function.
  void writeDeclarationAsInTemplate(const std::string& name, const SubstitutionList& substitutions,
                                    std::string& out) const;
  // Whether the parameter declarations of the generated function and the copy
  // to an output read their substitutions at all: only through the
  // ARRAY_SIZE of an array.
  bool declarationReadsSubstitutions() const;
  void writeCopyToOutput(const std::string& destination, const std::string& source,
                         const SubstitutionList& substitutions, std::string& out) const;
  void writeArgument(const std::string& name, std::string& out) const;

  std::string name;
  std::string typeText;
  int pointerLevel = 0;
  std::vector<Directive*> directives;  // owned

 private:
  bool isArray_ = false;
  bool isOutput_ = false;
};

}  // namespace CCodeGenerator
