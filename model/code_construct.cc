#include "model/code_construct.h"

#include <algorithm>
#include <stdexcept>

namespace CCodeGenerator {

ReferenceCandidates::ReferenceCandidates(const std::vector<const CodeConstruct*>& constructs)
    : constructs_(constructs), taken_(constructs.size(), false), remaining_(constructs.size()) {
  for (const CodeConstruct* construct : constructs_) {
    names_.emplace_back();
    construct->getName(names_.back());
    const std::span<const std::string> others = construct->otherNames();
    names_.insert(names_.end(), others.begin(), others.end());
  }
  byName_.reserve(names_.size());
  for (const std::string& each : names_) {
    if (each.empty())
      continue;
    lengths_ |= uint64_t{1} << (each.size() < 63 ? each.size() : 63);
    firstBytes_[static_cast<unsigned char>(each.front())] = true;
  }
  size_t name = 0;
  for (uint32_t i = 0; i < constructs_.size(); ++i) {
    const size_t count = 1 + constructs_[i]->otherNames().size();
    for (size_t n = 0; n < count; ++n) {
      std::vector<uint32_t>& positions = byName_[names_[name++]].positions;
      // A construct that names itself twice is found once.
      if (positions.empty() || positions.back() != i)
        positions.push_back(i);
    }
  }
}

void ReferenceCandidates::skipTaken(Named& named) const {
  while (named.next < named.positions.size() && taken_[named.positions[named.next]])
    ++named.next;
}

const CodeConstruct* ReferenceCandidates::take(std::string_view name) {
  if (remaining_ == 0 || !mayName(name))
    return nullptr;
  const auto found = byName_.find(name);
  if (found == byName_.end())
    return nullptr;
  Named& named = found->second;
  skipTaken(named);
  if (named.next == named.positions.size())
    return nullptr;
  const uint32_t position = named.positions[named.next++];
  taken_[position] = true;
  --remaining_;
  return constructs_[position];
}

void ReferenceCandidates::takeAllNamed(const std::vector<std::string_view>& names,
                                       std::vector<const CodeConstruct*>& out) {
  std::vector<uint32_t> taken;
  for (const std::string_view name : names) {
    const auto found = byName_.find(name);
    if (found == byName_.end())
      continue;
    Named& named = found->second;
    for (; named.next < named.positions.size(); ++named.next) {
      const uint32_t position = named.positions[named.next];
      if (!taken_[position]) {
        taken_[position] = true;
        --remaining_;
        taken.push_back(position);
      }
    }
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

std::vector<int32_t> NamedTokenConstruct::writtenLines() const {
  return lines != nullptr ? CCodeGenerator::writtenLines(tokens, *lines) : std::vector<int32_t>{};
}

void NamedTokenConstruct::getPosition(int& line, int& column) const {
  const TextPosition first = positionOfFirst(tokens, lines);
  line = first.line;
  column = first.column;
}

}  // namespace CCodeGenerator
