#include "model/parameter.h"

#include <initializer_list>

namespace CCodeGenerator {
namespace {

// The writers run for every parameter of every step and for every input and
// output: they append to `out` in the room it has rather than join
// temporary strings.
void appendStars(int count, std::string& out) {
  if (count > 0) {
    out.append(static_cast<size_t>(count), '*');
  }
}

// `out` made `typeText`, a blank and `count` stars.
void startDeclaration(const std::string& typeText, int count, std::string& out) {
  out.assign(typeText);
  out += ' ';
  appendStars(count, out);
}

void appendAll(std::string& out, std::initializer_list<std::string_view> pieces) {
  for (const std::string_view piece : pieces) {
    out += piece;
  }
}

// Writes the declarator of a parameter-list entry: `*name`, `name[size]`, or
// for an array of unknown size `unsizedArray` before the name: the caller's
// array itself for an input (`*name`), a place for the step's pointer for an
// output (`**name`).
void appendParameterDeclarator(const Parameter& parameter, const std::string& name,
                               const SubstitutionList& substitutions, const char* unsizedArray,
                               std::string& out) {
  appendStars(parameter.pointerLevel, out);
  if (parameter.isArray()) {
    Directive* arraySize = nullptr;
    if (parameter.findDirective(DirectiveKey::kArraySize, arraySize)) {
      std::string size;
      arraySize->getSubstitutedValueText(substitutions, size);
      appendAll(out, {name, "[", size, "]"});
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
  startDeclaration(typeText, pointerLevel, out);
  if (isArray_ && dimensions.empty() && literal.empty()) {
    // Nothing is known about the array: the local is a null pointer.
    out += '*';
    out += name;
    out += " = 0;";
    return;
  }
  out += name;
  if (isArray_) {
    out += dimensions.empty() ? std::string_view("[]") : std::string_view(dimensions);
  }
  if (!literal.empty()) {
    out += " = ";
    out += literal;
  }
  out += ';';
}

void Parameter::writeInputParameterDeclaration(const std::string& name,
                                               const SubstitutionList& substitutions,
                                               std::string& out) const {
  startDeclaration(typeText, 0, out);
  if (!isOutput()) {
    appendParameterDeclarator(*this, name, substitutions, "*", out);
  }
}

void Parameter::writeOutputParameterDeclaration(const std::string& name,
                                                const SubstitutionList& substitutions,
                                                std::string& out) const {
  startDeclaration(typeText, 0, out);
  if (isOutput()) {
    appendParameterDeclarator(*this, name, substitutions, "**", out);
  }
}

void Parameter::writeOutputLocalDeclaration(const std::string& name,
                                            const SubstitutionList& substitutions,
                                            std::string& out) const {
  // The step writes through a pointer to this local, so a scalar output's
  // local has one star less than the parameter.
  startDeclaration(typeText, isArray_ ? pointerLevel : pointerLevel - 1, out);
  Directive* directive = nullptr;
  if (!isArray_) {
    out += name;
  } else if (findDirective(DirectiveKey::kArraySize, directive)) {
    std::string size;
    directive->getSubstitutedValueText(substitutions, size);
    out += name;
    out += '[';
    out += size;
    out += ']';
  } else {
    out += '*';
    out += name;
  }
  if (findDirective(DirectiveKey::kInitialValue, directive)) {
    std::string initialValue;
    directive->getSubstitutedValueText(substitutions, initialValue);
    out += " = ";
    out += initialValue;
  }
  out += ';';
}

bool Parameter::outputLocalDeclarationReadsSubstitutions() const {
  Directive* directive = nullptr;
  return (isArray_ && findDirective(DirectiveKey::kArraySize, directive)) ||
         findDirective(DirectiveKey::kInitialValue, directive);
}

bool Parameter::declarationReadsSubstitutions() const {
  Directive* directive = nullptr;
  return isArray_ && findDirective(DirectiveKey::kArraySize, directive);
}

void Parameter::writeDeclarationAsInTemplate(const std::string& name,
                                             const SubstitutionList& substitutions,
                                             std::string& out) const {
  startDeclaration(typeText, pointerLevel, out);
  out += name;
  if (!isArray_) {
    return;
  }
  Directive* arraySize = nullptr;
  std::string size;
  if (findDirective(DirectiveKey::kArraySize, arraySize)) {
    arraySize->getSubstitutedValueText(substitutions, size);
  }
  appendAll(out, {"[", size, "]"});
}

void Parameter::writeCopyToOutput(const std::string& destination, const std::string& source,
                                  const SubstitutionList& substitutions, std::string& out) const {
  Directive* arraySize = nullptr;
  if (isArray_ && findDirective(DirectiveKey::kArraySize, arraySize)) {
    std::string size;
    arraySize->getSubstitutedValueText(substitutions, size);
    std::string byteCount = "sizeof(";
    byteCount += typeText;
    appendStars(pointerLevel, byteCount);
    appendAll(byteCount, {") * ", size});
    out.clear();
    appendAll(out, {"memcpy (", destination, ", ", source, ", ", byteCount, ");"});
    if (pointerLevel == 1) {
      // The pointers now belong to the output; clearing them keeps the step's
      // clean-up code from releasing them.
      appendAll(out, {"\nmemset (", source, ", 0, ", byteCount, ");"});
    }
    return;
  }
  out.clear();
  appendAll(out, {"*", destination, " = ", source, ";"});
  if (isArray_ || pointerLevel != 1) {
    appendAll(out, {"\n", source, " = 0;"});
  }
}

void Parameter::writeArgument(const std::string& name, std::string& out) const {
  if (isOutput() && !isArray_) {
    out.assign(1, '&');
    out += name;
  } else {
    out.assign(name);
  }
}

}  // namespace CCodeGenerator
