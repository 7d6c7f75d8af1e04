// The constructs of a parsed template: each views its tokens, which the
// template keeps for as long as the constructs live, and writes its own C text
// from them.  They are read, never changed, once made.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/line_table.h"
#include "model/token.h"
#include "model/token_writer.h"

namespace CCodeGenerator {

class CodeConstruct;

// The constructs that references may still reach, found by name, or by any
// other name they define (an enumeration's constants).  They keep the order
// in which they were given; one that is reached ("taken") leaves, under all
// its names, so that the next look-up of its name finds the next construct
// of that name.  Looking up and taking cost constant time, whatever the
// number of constructs.
class ReferenceCandidates {
 public:
  ReferenceCandidates() = default;
  explicit ReferenceCandidates(const std::vector<const CodeConstruct*>& constructs);
  ReferenceCandidates(const ReferenceCandidates&) = delete;
  ReferenceCandidates& operator=(const ReferenceCandidates&) = delete;

  bool empty() const { return remaining_ == 0; }
  // False when no construct can be named `name`: its length or its first
  // byte is none of theirs.  Costs no look-up, for texts whose identifiers
  // mostly name no construct.
  bool mayName(std::string_view name) const {
    return !name.empty() &&
           (lengths_ & (uint64_t{1} << (name.size() < 63 ? name.size() : 63))) != 0 &&
           firstBytes_[static_cast<unsigned char>(name.front())];
  }
  // The first remaining construct whose name is exactly `name`, which
  // leaves; null if there is none.
  const CodeConstruct* take(std::string_view name);
  // Every remaining construct whose name is exactly one of `names`; they
  // leave and are appended to `out` in the order the constructs were given.
  void takeAllNamed(const std::vector<std::string_view>& names,
                    std::vector<const CodeConstruct*>& out);

 private:
  struct Named {
    std::vector<uint32_t> positions;  // into constructs_, ascending
    size_t next = 0;                  // the first that may not have left
  };
  // Moves named.next past the constructs that have left.
  void skipTaken(Named& named) const;

  std::vector<const CodeConstruct*> constructs_;
  std::vector<bool> taken_;         // per construct
  uint64_t lengths_ = 0;            // bit n: a name of n bytes (63: of 63 or more)
  bool firstBytes_[256] = {};       // the first bytes of the names
  std::vector<std::string> names_;  // never grows after construction: the keys view it
  std::unordered_map<std::string_view, Named> byName_;
  size_t remaining_ = 0;
};

class CodeConstruct {
 public:
  virtual ~CodeConstruct() = default;
  virtual void getName(std::string& out) const = 0;
  // Further names that the construct defines and that reach it like its
  // name: the constants of an enumeration it defines.
  virtual std::span<const std::string> otherNames() const { return {}; }
  virtual void getText(std::string& out) const = 0;
  // Appends to `referenced` every candidate whose name this construct's
  // identifiers mention, once each, in the order of first mention; each one
  // appended leaves the candidates.
  virtual void collectReferences(ReferenceCandidates& candidates,
                                 std::vector<const CodeConstruct*>& referenced) const = 0;
  // Line and column of the first token; std::out_of_range without tokens.
  virtual void getPosition(int& line, int& column) const = 0;
  // The template's line of each line of getText's text (writtenLines);
  // none for a construct without a line table.
  virtual std::vector<int32_t> writtenLines() const { return {}; }
};

// A construct's position: that of its first token in the text whose lines
// `lines` records (the template's file).  std::out_of_range without tokens,
// std::logic_error without a line table.
TextPosition positionOfFirst(TokenSpan tokens, const LineTable* lines);

// Shared body of the global variable, #define and typedef constructs.
class NamedTokenConstruct : public CodeConstruct {
 public:
  // `lines` gives the tokens' positions; the constructs of a template have its.
  NamedTokenConstruct(const std::string& name, TokenIterator first, TokenIterator last,
                      const LineTable* lines = nullptr);
  void getName(std::string& out) const override { out = name; }
  std::span<const std::string> otherNames() const override { return enumConstants; }
  void getText(std::string& out) const override;
  void collectReferences(ReferenceCandidates& candidates,
                         std::vector<const CodeConstruct*>& referenced) const override;
  void getPosition(int& line, int& column) const override;
  std::vector<int32_t> writtenLines() const override;

  std::string name;
  // The constants of the enumeration the declaration defines, if it does.
  std::vector<std::string> enumConstants;
  TokenSpan tokens;
  const LineTable* lines = nullptr;  // not owned
};

class GlobalVarDecl : public NamedTokenConstruct {
 public:
  using NamedTokenConstruct::NamedTokenConstruct;
};

class PreprocessorDirective : public NamedTokenConstruct {
 public:
  using NamedTokenConstruct::NamedTokenConstruct;
};

class Typedef : public NamedTokenConstruct {
 public:
  using NamedTokenConstruct::NamedTokenConstruct;
};

// Scans `tokens` for identifiers naming a construct of `work`; each match is
// appended to `referenced` and leaves `work`.
void collectTokenReferences(TokenSpan tokens, ReferenceCandidates& work,
                            std::vector<const CodeConstruct*>& referenced);

}  // namespace CCodeGenerator
