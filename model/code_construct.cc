#include "model/code_construct.h"

#include <algorithm>

#include "model/comparators.h"

namespace CCodeGenerator {

void collectTokenReferences(const std::vector<Token>& tokens, std::vector<CodeConstruct*>& work,
                            std::vector<CodeConstruct*>& referenced) {
  for (const Token& token : tokens) {
    if (work.empty()) {
      return;
    }
    if (token.kind != TokenKind::Identifier) {
      continue;
    }
    const auto match =
        std::find_if(work.begin(), work.end(), CodeConstructEqualityComparator(token.text));
    if (match != work.end()) {
      referenced.push_back(*match);
      work.erase(match);
    }
  }
}

NamedTokenConstruct::NamedTokenConstruct(const std::string& name, TokenIterator first,
                                         TokenIterator last)
    : name(name), tokens(first, last) {}

void NamedTokenConstruct::getText(std::string& out) {
  if (text.empty()) {
    writeTokens(tokens.begin(), tokens.end(), text);
  }
  out = text;
}

void NamedTokenConstruct::collectReferences(std::vector<CodeConstruct*> candidates,
                                            std::vector<CodeConstruct*>& referenced) {
  collectTokenReferences(tokens, candidates, referenced);
}

void NamedTokenConstruct::getPosition(int& line, int& column) {
  const Token& first = tokens.at(0);
  line = first.line;
  column = first.column;
}

}  // namespace CCodeGenerator
