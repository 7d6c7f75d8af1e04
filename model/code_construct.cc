#include "model/code_construct.h"

#include <algorithm>
#include <stdexcept>

namespace CCodeGenerator {

ReferenceCandidates::ReferenceCandidates(const std::vector<const CodeConstruct*>& constructs)
    : constructs_(constructs), names_(constructs.size()), remaining_(constructs.size()) {
  byName_.reserve(constructs.size());
  for (size_t i = 0; i < constructs_.size(); ++i) {
    constructs_[i]->getName(names_[i]);
    byName_[names_[i]].positions.push_back(static_cast<uint32_t>(i));
  }
}

const CodeConstruct* ReferenceCandidates::take(std::string_view name) {
  if (remaining_ == 0)
    return nullptr;
  const auto found = byName_.find(name);
  if (found == byName_.end())
    return nullptr;
  Named& named = found->second;
  if (named.next == named.positions.size())
    return nullptr;
  --remaining_;
  return constructs_[named.positions[named.next++]];
}

void ReferenceCandidates::takeAllNamed(const std::vector<std::string_view>& names,
                                       std::vector<const CodeConstruct*>& out) {
  std::vector<uint32_t> taken;
  for (const std::string_view name : names) {
    const auto found = byName_.find(name);
    if (found == byName_.end())
      continue;
    Named& named = found->second;
    taken.insert(taken.end(), named.positions.begin() + static_cast<ptrdiff_t>(named.next),
                 named.positions.end());
    remaining_ -= named.positions.size() - named.next;
    named.next = named.positions.size();
  }
  std::sort(taken.begin(), taken.end());
  for (const uint32_t position : taken)
    out.push_back(constructs_[position]);
}

void collectTokenReferences(TokenSpan tokens, ReferenceCandidates& work,
                            std::vector<const CodeConstruct*>& referenced) {
  for (const Token& token : tokens) {
    if (work.empty()) {
      return;
    }
    if (token.kind != TokenKind::Identifier) {
      continue;
    }
    if (const CodeConstruct* match = work.take(token.text)) {
      referenced.push_back(match);
    }
  }
}

TextPosition positionOfFirst(TokenSpan tokens, const LineTable* lines) {
  if (tokens.empty())
    throw std::out_of_range("a construct without tokens has no position");
  if (lines == nullptr)
    throw std::logic_error("a construct without a line table has no position");
  return lines->positionOf(tokens.front());
}

NamedTokenConstruct::NamedTokenConstruct(const std::string& name, TokenIterator first,
                                         TokenIterator last, const LineTable* lines)
    : name(name), tokens(tokenSpan(first, last)), lines(lines) {}

void NamedTokenConstruct::getText(std::string& out) const {
  writeTokens(tokens, out);
}

void NamedTokenConstruct::collectReferences(ReferenceCandidates& candidates,
                                            std::vector<const CodeConstruct*>& referenced) const {
  collectTokenReferences(tokens, candidates, referenced);
}

void NamedTokenConstruct::getPosition(int& line, int& column) const {
  const TextPosition first = positionOfFirst(tokens, lines);
  line = first.line;
  column = first.column;
}

}  // namespace CCodeGenerator
