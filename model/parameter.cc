#include "model/parameter.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace CCodeGenerator {
namespace {

// The writers run for every parameter of every step and for every input and
// output: they append to `out` in the room it has rather than join
// temporary strings.
void appendStars(int count, std::string& out) {
  // Callers may pass a negative count, as with pointerLevel - 1 for level 0; cast to size_t it
  // would become a huge length.
  if (count > 0) {
    out.append(static_cast<size_t>(count), '*');
  }
}

// No piece may point into `out`, because growing the string can move its characters.
void appendAll(std::string& out, std::initializer_list<std::string_view> pieces) {
  for (const std::string_view piece : pieces) {
    out += piece;
  }
}

// Writes the declarator of a parameter-list entry: `*name`, `name[size]`
// (or `*name` in the pointer form), or for an array of unknown size
// `unsizedArray` before the name: the caller's array itself for an input
// (`*name`), a place for the step's pointer for an output (`**name`).
void appendParameterDeclarator(const Parameter& parameter, std::string_view name,
                               const SubstitutionList& substitutions, const char* unsizedArray,
                               Parameter::ArrayForm form, std::string& out) {
  appendStars(parameter.pointerLevel, out);
  if (parameter.isArray()) {
    const Directive* arraySize = parameter.arraySizeDirective();
    if (arraySize != nullptr && form == Parameter::ArrayForm::kPointer) {
      // The caller's array itself, declared as a parameter's array becomes.
      out += '*';
      out += name;
      return;
    }
    if (arraySize != nullptr) {
      out += name;
      out += '[';
      arraySize->appendSubstitutedValueText(substitutions, out);
      out += ']';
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
      directives(directives.begin(), directives.end()),
      isArray_(isArray) {
  // One pass over the directives: each key is compared with the keys asked
  // about (their lengths first) until one matches, and the first directive
  // of a key is kept.
  std::fill(std::begin(firstIndex_), std::end(firstIndex_), kNone);
  for (size_t index = 0; index < this->directives.size(); ++index) {
    const Directive& each = *this->directives[index];
    if (each.key == DirectiveKey::kOut) {
      isOutput_ = true;
      continue;
    }
    for (uint8_t slot = 0; slot < kSlotCount; ++slot) {
      if (each.key == kSlotKeys[slot]) {
        if (firstIndex_[slot] == kNone)
          firstIndex_[slot] = index < kFar ? static_cast<uint8_t>(index) : kFar;
        break;
      }
    }
  }
}

const Directive* Parameter::first(Slot slot) const {
  const uint8_t index = firstIndex_[slot];
  if (index == kNone)
    return nullptr;
  return index == kFar ? directive(kSlotKeys[slot]) : directives[index];
}

Parameter::~Parameter() {
  for (const Directive* directive : directives) {
    delete directive;
  }
}

const Directive* Parameter::directive(std::string_view key) const {
  // The key is compared where it is, without a string made for it.
  for (const Directive* directive : directives) {
    if (directive->key == key) {
      return directive;
    }
  }
  return nullptr;
}

std::optional<std::string_view> Parameter::directiveValue(std::string_view key) const {
  if (const Directive* found = directive(key)) {
    return found->valueText();
  }
  return std::nullopt;
}

bool Parameter::getInitCode(const SubstitutionList& substitutions, std::string& out) const {
  if (initDirective() == nullptr) {
    return false;
  }
  initDirective()->getSubstitutedValueText(substitutions, out);
  return true;
}

bool Parameter::getDiscardCode(const SubstitutionList& substitutions, std::string& out) const {
  if (discardDirective() == nullptr) {
    return false;
  }
  discardDirective()->getSubstitutedValueText(substitutions, out);
  return true;
}

bool Parameter::getEnumName(std::string& out) const {
  if (enumDirective() == nullptr) {
    return false;
  }
  enumDirective()->getValueText(out);
  return true;
}

bool Parameter::getSizeParamName(std::string& out) const {
  if (sizeParamDirective() == nullptr) {
    return false;
  }
  sizeParamDirective()->getValueText(out);
  return true;
}

// `dimensions` brings its own brackets: an int array `a` with "[2]" and "{1, 2}" gives `int a[2] =
// {1, 2};`.
void Parameter::appendLocalDeclaration(std::string_view name, std::string_view literal,
                                       std::string_view dimensions, std::string& out) const {
  out += typeText;
  out += ' ';
  appendStars(pointerLevel, out);
  if (isArray_ && dimensions.empty() && literal.empty()) {
    // Nothing is known about the array: the local is a null pointer.
    out += '*';
    out += name;
    out += " = 0;";
    return;
  }
  out += name;
  if (isArray_) {
    // Empty brackets are reached only with a literal, from which the C compiler counts the
    // elements.
    out += dimensions.empty() ? std::string_view("[]") : dimensions;
  }
  if (!literal.empty()) {
    out += " = ";
    out += literal;
  }
  out += ';';
}

void Parameter::appendInputParameterDeclaration(std::string_view name,
                                                const SubstitutionList& substitutions,
                                                std::string& out, ArrayForm form) const {
  if (isConst && (isArray_ || pointerLevel > 0))
    out += "const ";
  out += typeText;
  out += ' ';
  if (!isOutput()) {
    appendParameterDeclarator(*this, name, substitutions, "*", form, out);
  }
}

void Parameter::appendOutputParameterDeclaration(std::string_view name,
                                                 const SubstitutionList& substitutions,
                                                 std::string& out, ArrayForm form) const {
  if (keepsConstAsOutput())
    out += "const ";
  out += typeText;
  out += ' ';
  if (isOutput()) {
    appendParameterDeclarator(*this, name, substitutions, "**", form, out);
  }
}

void Parameter::appendPointerToParameterType(std::string_view name, std::string& out) const {
  out += typeText;
  out += ' ';
  appendStars(pointerLevel + 1, out);
  out += name;
}

void Parameter::appendOutputLocalDeclarationStart(std::string& out) const {
  // The step writes through a pointer to this local, so a scalar output's
  // local has one star less than the parameter.
  if (keepsConstAsOutput())
    out += "const ";
  out += typeText;
  out += ' ';
  appendStars(isArray_ ? pointerLevel : pointerLevel - 1, out);
  if (isArray_ && arraySizeDirective() == nullptr) {
    out += '*';
  }
}

void Parameter::appendOutputLocalDeclarationRest(std::string_view name,
                                                 const SubstitutionList& substitutions,
                                                 std::string& out, std::string_view end) const {
  out += name;
  if (isArray_ && arraySizeDirective() != nullptr) {
    out += '[';
    arraySizeDirective()->appendSubstitutedValueText(substitutions, out);
    out += ']';
  }
  if (initialValueDirective() != nullptr) {
    out += " = ";
    initialValueDirective()->appendSubstitutedValueText(substitutions, out);
  }
  out += end;
}

bool Parameter::keepsConstAsOutput() const {
  return isConst && isOutput() && pointerLevel >= 2;
}

bool Parameter::declarationReadsSubstitutions() const {
  return isArray_ && arraySizeDirective() != nullptr;
}

void Parameter::appendDeclarationAsInTemplate(std::string_view name,
                                              const SubstitutionList& substitutions,
                                              std::string& out, ArrayForm form) const {
  if (isConst)
    out += "const ";
  out += typeText;
  out += ' ';
  appendStars(pointerLevel, out);
  if (isArray_ && form == ArrayForm::kPointer) {
    out += '*';
    out += name;
    return;
  }
  out += name;
  if (!isArray_) {
    return;
  }
  out += '[';
  if (arraySizeDirective() != nullptr) {
    arraySizeDirective()->appendSubstitutedValueText(substitutions, out);
  }
  out += ']';
}

void Parameter::appendCopyToOutput(std::string_view destination, std::string_view source,
                                   const SubstitutionList& substitutions, std::string& out) const {
  if (copiesWithMemcpy()) {
    // The byte count is written once and copied for the second line.
    appendAll(out, {"memcpy (", destination, ", ", source, ", sizeof("});
    const size_t byteCountStart = out.size() - std::string_view("sizeof(").size();
    out += typeText;
    appendStars(pointerLevel, out);
    out += ") * ";
    arraySizeDirective()->appendSubstitutedValueText(substitutions, out);
    const size_t byteCountEnd = out.size();
    out += ");";
    if (pointerLevel == 1) {
      // The pointers now belong to the output; clearing them keeps the step's
      // clean-up code from releasing them.
      appendAll(out, {"\nmemset (", source, ", 0, "});
      out.append(out, byteCountStart, byteCountEnd - byteCountStart);
      out += ");";
    }
    return;
  }
  out += '*';
  out += destination;
  out += " = ";
  out += source;
  out += ';';
  if (isArray_ || pointerLevel != 1) {
    out += '\n';
    out += source;
    out += " = 0;";
  }
}

void Parameter::appendArgument(std::string_view name, std::string& out) const {
  // An array's name already converts to a pointer; a scalar output needs its address so that the
  // step can write to the local.
  if (!isOutput() || isArray_) {
    out += name;
    return;
  }
  // The address, in one piece when the name is short, as most are.
  char address[64];
  // The strict comparison leaves a byte for '&': a name of 63 characters fills all 64, and one of
  // 64 takes the other branch.
  if (name.size() < sizeof address) {
    address[0] = '&';
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!name.empty())
      std::memcpy(address + 1, name.data(), name.size());
    out.append(address, name.size() + 1);
  } else {
    out += '&';
    out += name;
  }
}

}  // namespace CCodeGenerator
