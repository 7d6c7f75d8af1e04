#include "model/parameter.h"

namespace CCodeGenerator {
namespace {

std::string stars(int count) {
  return count > 0 ? std::string(count, '*') : std::string();
}

// Writes the declarator of a parameter-list entry: `*name`, `name[size]`, or
// for an array of unknown size `unsizedArray` before the name: the caller's
// array itself for an input (`*name`), a place for the step's pointer for an
// output (`**name`).
void appendParameterDeclarator(const Parameter& parameter, const std::string& name,
                               const SubstitutionList& substitutions, const char* unsizedArray,
                               std::string& out) {
  out += stars(parameter.pointerLevel);
  if (parameter.isArray()) {
    Directive* arraySize = nullptr;
    if (parameter.findDirective(DirectiveKey::kArraySize, arraySize)) {
      std::string size;
      arraySize->getSubstitutedValueText(substitutions, size);
      out += name + "[" + size + "]";
      return;
    }
    out += unsizedArray;
  }
  out += name;
}

}  // namespace

Parameter::Parameter(const std::string& name, const std::string& typeText, int pointerLevel,
                     bool isArray, const std::vector<Directive*>& directives)
    : name(name),
      typeText(typeText),
      pointerLevel(pointerLevel),
      directives(directives),
      isArray_(isArray) {
  Directive* out = nullptr;
  isOutput_ = findDirective(DirectiveKey::kOut, out);
}

Parameter::~Parameter() {
  for (Directive* directive : directives) {
    delete directive;
  }
}

bool Parameter::findDirective(std::string_view key, Directive*& out) const {
  // Called for every parameter of every step: the key is compared where it
  // is, without a string made for it.
  for (Directive* directive : directives) {
    if (directive->key == key) {
      out = directive;
      return true;
    }
  }
  return false;
}

bool Parameter::getInitCode(const SubstitutionList& substitutions, std::string& out) const {
  Directive* directive = nullptr;
  if (!findDirective(DirectiveKey::kInit, directive)) {
    return false;
  }
  directive->getSubstitutedValueText(substitutions, out);
  return true;
}

bool Parameter::getDiscardCode(const SubstitutionList& substitutions, std::string& out) const {
  Directive* directive = nullptr;
  if (!findDirective(DirectiveKey::kDiscard, directive)) {
    return false;
  }
  directive->getSubstitutedValueText(substitutions, out);
  return true;
}

bool Parameter::getEnumName(std::string& out) const {
  Directive* directive = nullptr;
  if (!findDirective(DirectiveKey::kEnum, directive)) {
    return false;
  }
  directive->getValueText(out);
  return true;
}

bool Parameter::getSizeParamName(std::string& out) const {
  Directive* directive = nullptr;
  if (!findDirective(DirectiveKey::kSizeParam, directive)) {
    return false;
  }
  directive->getValueText(out);
  return true;
}

void Parameter::writeLocalDeclaration(const std::string& name, const std::string& literal,
                                      const std::string& dimensions, std::string& out) const {
  out = typeText + " " + stars(pointerLevel);
  if (isArray_ && dimensions.empty() && literal.empty()) {
    // Nothing is known about the array: the local is a null pointer.
    out += "*" + name + " = 0;";
    return;
  }
  out += name;
  if (isArray_) {
    out += dimensions.empty() ? std::string("[]") : dimensions;
  }
  if (!literal.empty()) {
    out += " = " + literal;
  }
  out += ";";
}

void Parameter::writeInputParameterDeclaration(const std::string& name,
                                               const SubstitutionList& substitutions,
                                               std::string& out) const {
  out = typeText + " ";
  if (!isOutput()) {
    appendParameterDeclarator(*this, name, substitutions, "*", out);
  }
}

void Parameter::writeOutputParameterDeclaration(const std::string& name,
                                                const SubstitutionList& substitutions,
                                                std::string& out) const {
  out = typeText + " ";
  if (isOutput()) {
    appendParameterDeclarator(*this, name, substitutions, "**", out);
  }
}

void Parameter::writeOutputLocalDeclaration(const std::string& name,
                                            const SubstitutionList& substitutions,
                                            std::string& out) const {
  // The step writes through a pointer to this local, so a scalar output's
  // local has one star less than the parameter.
  out = typeText + " " + stars(isArray_ ? pointerLevel : pointerLevel - 1);
  Directive* directive = nullptr;
  if (!isArray_) {
    out += name;
  } else if (findDirective(DirectiveKey::kArraySize, directive)) {
    std::string size;
    directive->getSubstitutedValueText(substitutions, size);
    out += name + "[" + size + "]";
  } else {
    out += "*" + name;
  }
  if (findDirective(DirectiveKey::kInitialValue, directive)) {
    std::string initialValue;
    directive->getSubstitutedValueText(substitutions, initialValue);
    out += " = " + initialValue;
  }
  out += ";";
}

bool Parameter::outputLocalDeclarationReadsSubstitutions() const {
  Directive* directive = nullptr;
  return (isArray_ && findDirective(DirectiveKey::kArraySize, directive)) ||
         findDirective(DirectiveKey::kInitialValue, directive);
}

void Parameter::writeDeclarationAsInTemplate(const std::string& name,
                                             const SubstitutionList& substitutions,
                                             std::string& out) const {
  out = typeText + " " + stars(pointerLevel) + name;
  if (!isArray_) {
    return;
  }
  Directive* arraySize = nullptr;
  std::string size;
  if (findDirective(DirectiveKey::kArraySize, arraySize)) {
    arraySize->getSubstitutedValueText(substitutions, size);
  }
  out += "[" + size + "]";
}

void Parameter::writeCopyToOutput(const std::string& destination, const std::string& source,
                                  const SubstitutionList& substitutions, std::string& out) const {
  Directive* arraySize = nullptr;
  if (isArray_ && findDirective(DirectiveKey::kArraySize, arraySize)) {
    std::string size;
    arraySize->getSubstitutedValueText(substitutions, size);
    const std::string byteCount = "sizeof(" + typeText + stars(pointerLevel) + ") * " + size;
    out = "memcpy (" + destination + ", " + source + ", " + byteCount + ");";
    if (pointerLevel == 1) {
      // The pointers now belong to the output; clearing them keeps the step's
      // clean-up code from releasing them.
      out += "\nmemset (" + source + ", 0, " + byteCount + ");";
    }
    return;
  }
  out = "*" + destination + " = " + source + ";";
  if (isArray_ || pointerLevel != 1) {
    out += "\n" + source + " = 0;";
  }
}

void Parameter::writeArgument(const std::string& name, std::string& out) const {
  out = (isOutput() && !isArray_) ? "&" + name : name;
}

}  // namespace CCodeGenerator
