// The names a template declares where the generated code can see them: the
// identifiers of its file level (its prologue, #define lines, typedefs and
// global variables) and those of the headers it includes with #include "…"
// that are found beside it, and its numeric #define values and the system
// headers it includes.  A name that none of them holds is declared nowhere
// the generated code can see; a system header may still declare it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/template.h"

namespace CCodeGenerator {

class DeclaredNames {
 public:
  // Reads the headers at once; one that cannot be read or scanned to its
  // end adds what was read of it.
  explicit DeclaredNames(const Template& templateFile);

  bool inTemplate(std::string_view name) const { return template_.contains(std::string(name)); }
  // The first header, as the template's #include names it, that holds
  // `name`; null when none does.
  const std::string* headerHolding(std::string_view name) const;
  bool anywhere(std::string_view name) const {
    return inTemplate(name) || headerHolding(name) != nullptr;
  }

  // The value of `#define NAME NUMBER` (or `(NUMBER)`) in the template: a
  // whole number in C's notation, without its suffix.
  std::optional<long long> definedNumber(std::string_view name) const;

  // Whether the template or one of its headers includes <name>.
  bool includesSystemHeader(std::string_view name) const {
    return systemHeaders_.contains(std::string(name));
  }

 private:
  struct Header {
    std::string name;  // as the #include writes it
    std::unordered_set<std::string> identifiers;
  };

  void readHeaders(const std::string& folder, const std::vector<std::string>& names, int depth);

  std::unordered_set<std::string> template_;
  std::unordered_map<std::string, long long> numbers_;
  std::vector<Header> headers_;
  std::unordered_set<std::string> headerPaths_;  // read already, so that each is read once
  std::unordered_set<std::string> systemHeaders_;
};

}  // namespace CCodeGenerator
