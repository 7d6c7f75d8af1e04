// A parameter of a template function, and every piece of C text about it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/directive.h"
#include "model/identifier_substitution.h"

namespace CCodeGenerator {

// Final and without a virtual table, as Directive.
class Parameter final {
 public:
  // Takes over the directives, which stay as they are from then on.
  Parameter(const std::string& name, const std::string& typeText, int pointerLevel, bool isArray,
            const std::vector<Directive*>& directives);
  ~Parameter();
  Parameter(const Parameter&) = delete;
  Parameter& operator=(const Parameter&) = delete;

  bool isArray() const { return isArray_; }
  // The first directive of exactly this key, or null; and its value text.
  const Directive* directive(std::string_view key) const;
  std::optional<std::string_view> directiveValue(std::string_view key) const;
  // Has an OUT directive; asked for every parameter of every step, so
  // looked up once.
  bool isOutput() const { return isOutput_; }
  // The first directive of each key the generator asks about for every step,
  // looked up once; null when the parameter has none.
  const Directive* arraySizeDirective() const { return first(kArraySize); }
  const Directive* sizeParamDirective() const { return first(kSizeParam); }
  const Directive* initialValueDirective() const { return first(kInitialValue); }
  const Directive* initDirective() const { return first(kInit); }
  const Directive* discardDirective() const { return first(kDiscard); }
  const Directive* enumDirective() const { return first(kEnum); }
  // Has a TM directive: the parameter takes a time stamp.
  bool isTimeStamp() const { return firstIndex_[kTimeStamp] != kNone; }
  bool getInitCode(const SubstitutionList& substitutions, std::string& out) const;
  bool getDiscardCode(const SubstitutionList& substitutions, std::string& out) const;
  bool getEnumName(std::string& out) const;
  bool getSizeParamName(std::string& out) const;

  // Text writers; each appends to `out`.
  //
  // The declaration of a local that holds an input value.
  void appendLocalDeclaration(std::string_view name, std::string_view literal,
                              std::string_view dimensions, std::string& out) const;
  // How a parameter-list entry declares an array: as written, with its
  // ARRAY_SIZE between the brackets, or as the pointer C makes of it (a
  // header's prototype, which must compile alone in C and C++, and an array
  // whose size names what comes after it).
  enum class ArrayForm : uint8_t { kSized, kPointer };
  // The parameter-list entries of the generated function: each writes only
  // the type for a parameter of the other kind.  An input keeps the `const`
  // of a pointer or array: the caller may pass constant data.
  void appendInputParameterDeclaration(std::string_view name, const SubstitutionList& substitutions,
                                       std::string& out, ArrayForm form = ArrayForm::kSized) const;
  void appendOutputParameterDeclaration(std::string_view name,
                                        const SubstitutionList& substitutions, std::string& out,
                                        ArrayForm form = ArrayForm::kSized) const;
  // The entry of a size output that stands for a parameter that is not OUT:
  // a pointer to the parameter's type, `int *dataSize`.
  void appendPointerToParameterType(std::string_view name, std::string& out) const;
  // The declaration of a local that holds an output value, in two parts:
  // what comes before the name, the same for every name, and the rest, which
  // ends in `end`.
  void appendOutputLocalDeclarationStart(std::string& out) const;
  void appendOutputLocalDeclarationRest(std::string_view name,
                                        const SubstitutionList& substitutions, std::string& out,
                                        std::string_view end = ";") const;
  // The parameter-list entry exactly as the template declares the parameter
  // (`int *count`, `double data[n]`, `double data[]`), for an output that a
  // step writes through a parameter of the generated function.
  void appendDeclarationAsInTemplate(std::string_view name, const SubstitutionList& substitutions,
                                     std::string& out, ArrayForm form = ArrayForm::kSized) const;
  // Whether an output's local and the generated function's parameter for it
  // keep the parameter's `const`: when the step writes a pointer (`const char
  // **text`), to data that the caller then must not change.  The step writes
  // the value of any other output, which a `const` would forbid.
  bool keepsConstAsOutput() const;
  // Whether the parameter declarations of the generated function and the copy
  // to an output read their substitutions at all: only through the
  // ARRAY_SIZE of an array.
  bool declarationReadsSubstitutions() const;
  void appendCopyToOutput(std::string_view destination, std::string_view source,
                          const SubstitutionList& substitutions, std::string& out) const;
  // Whether that copy is a memcpy: for an array with ARRAY_SIZE.
  bool copiesWithMemcpy() const { return isArray_ && arraySizeDirective() != nullptr; }
  // The argument of the step's call: the name, or for a scalar output the
  // address of its local.
  void appendArgument(std::string_view name, std::string& out) const;

  std::string name;
  std::string typeText;  // without a leading `const`, which isConst tells
  int pointerLevel = 0;
  // The template's line of the parameter's declaration; 0 for a parameter
  // made elsewhere than by the parser.
  int32_t line = 0;
  std::vector<const Directive*> directives;  // owned
  bool isConst = false;

 private:
  // The keys looked up once, and where the first directive of each stands
  // in `directives`: a byte each rather than a pointer, since a template
  // holds tens of thousands of parameters.  kNone: the parameter has none;
  // kFar: it stands past the indices a byte holds and is found again by key.
  enum Slot : uint8_t {
    kArraySize,
    kSizeParam,
    kInitialValue,
    kInit,
    kDiscard,
    kEnum,
    kTimeStamp,
    kSlotCount
  };
  static constexpr uint8_t kNone = 0xFF;
  static constexpr uint8_t kFar = 0xFE;
  static constexpr std::string_view kSlotKeys[kSlotCount] = {
      DirectiveKey::kArraySize, DirectiveKey::kSizeParam, DirectiveKey::kInitialValue,
      DirectiveKey::kInit,      DirectiveKey::kDiscard,   DirectiveKey::kEnum,
      DirectiveKey::kTm};
  const Directive* first(Slot slot) const;

  bool isArray_ = false;
  bool isOutput_ = false;
  uint8_t firstIndex_[kSlotCount];
};

}  // namespace CCodeGenerator
