#include "model/token_writer.h"

#include <algorithm>

#include "model/comparators.h"

namespace CCodeGenerator {
namespace {

bool isBlank(const Token& token) {
  return token.kind == TokenKind::Whitespace || token.kind == TokenKind::Tab;
}

// Moves `p` over spaces and tabs and then over one line break, if there is
// one; returns whether a line break was eaten.
bool skipBlanks(TokenIterator& p, TokenIterator last) {
  while (p != last && isBlank(*p)) {
    ++p;
  }
  if (p != last && p->kind == TokenKind::LineBreak) {
    ++p;
    return true;
  }
  return false;
}

void appendTokens(const std::vector<Token>& tokens, std::vector<Token>& out) {
  out.insert(out.end(), tokens.begin(), tokens.end());
}

}  // namespace

void filterTokens(TokenIterator first, TokenIterator last, std::vector<Token>& out) {
  out.clear();
  // Blanks after the last written token: written only once it is clear that a
  // removed template-only part does not leave them dangling.
  std::vector<Token> pending;
  TokenIterator p = first;
  while (p != last) {
    if (p->kind == TokenKind::StartDirective) {
      while (p != last && p->kind != TokenKind::EndDirective) {
        ++p;
      }
      if (p == last) {
        break;
      }
      ++p;
      const bool lineBreakEaten = skipBlanks(p, last);
      if (p == last) {
        break;
      }
      if (!lineBreakEaten && p->kind != TokenKind::Comma && p->kind != TokenKind::RightParen) {
        appendTokens(pending, out);
      }
      pending.clear();
      continue;
    }
    if (p->kind == TokenKind::DeveloperComment || p->omitFromOutput) {
      ++p;
      const bool lineBreakEaten = skipBlanks(p, last);
      if (p == last) {
        break;
      }
      if (!lineBreakEaten) {
        appendTokens(pending, out);
      }
      pending.clear();
      continue;
    }
    if (!isBlank(*p)) {
      appendTokens(pending, out);
      pending.clear();
      out.push_back(*p);
      ++p;
    }
    while (p != last && isBlank(*p)) {
      pending.push_back(*p);
      ++p;
    }
  }
  // Blanks at the very end of a range are dropped with `pending`.
}

void writeTokens(TokenIterator first, TokenIterator last, const SubstitutionList& substitutions,
                 std::string& out) {
  out.clear();
  std::vector<Token> filtered;
  filterTokens(first, last, filtered);
  for (const Token& token : filtered) {
    if (token.kind == TokenKind::Identifier && !substitutions.empty()) {
      const auto match = std::find_if(substitutions.begin(), substitutions.end(),
                                      IdentifierSubstitutionEqualityComparator(token.text));
      if (match == substitutions.end()) {
        out += token.text;
        continue;
      }
      const std::string& to = match->to;
      // `*` before `&x`, or `&` before `*p`, cancel out.
      const bool folds =
          !out.empty() && !to.empty() &&
          ((out.back() == '*' && to.front() == '&') || (out.back() == '&' && to.front() == '*'));
      if (folds) {
        out.pop_back();
        out.append(to, 1, std::string::npos);
      } else {
        out += to;
      }
    } else if (token.kind == TokenKind::Comment) {
      // A three-slash comment reaches the generated code as a two-slash one.
      out += "//";
      if (token.text.size() > 3) {
        out.append(token.text, 3, std::string::npos);
      }
    } else {
      out += token.text;
    }
  }
}

void writeTokens(TokenIterator first, TokenIterator last, std::string& out) {
  writeTokens(first, last, SubstitutionList(), out);
}

}  // namespace CCodeGenerator
