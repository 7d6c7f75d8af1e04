#include "model/token_writer.h"

namespace CCodeGenerator {
namespace {

bool isBlank(const Token& token) {
  return token.kind == TokenKind::Whitespace || token.kind == TokenKind::Tab;
}

// Moves `p` over spaces and tabs and then over one line break, if there is
// one; returns whether a line break was eaten.
bool skipBlanks(const Token*& p, const Token* last) {
  while (p != last && isBlank(*p)) {
    ++p;
  }
  if (p != last && p->kind == TokenKind::LineBreak) {
    ++p;
    return true;
  }
  return false;
}

// Calls `write` with every token that reaches the output, in order.  The
// blanks after the last written token are held back (as the run
// [pendingFirst, pendingLast), always contiguous) until it is clear that a
// removed template-only part does not leave them dangling.
template <typename Write>
void forEachWrittenToken(const Token* first, const Token* last, Write write) {
  const Token* pendingFirst = first;
  const Token* pendingLast = first;
  const auto flushPending = [&] {
    for (const Token* t = pendingFirst; t != pendingLast; ++t)
      write(*t);
  };
  const Token* p = first;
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
        flushPending();
      }
      pendingFirst = pendingLast = p;
      continue;
    }
    if (p->kind == TokenKind::DeveloperComment || p->omitFromOutput) {
      ++p;
      const bool lineBreakEaten = skipBlanks(p, last);
      if (p == last) {
        break;
      }
      if (!lineBreakEaten) {
        flushPending();
      }
      pendingFirst = pendingLast = p;
      continue;
    }
    if (!isBlank(*p)) {
      flushPending();
      write(*p);
      ++p;
    }
    pendingFirst = p;
    while (p != last && isBlank(*p)) {
      ++p;
    }
    pendingLast = p;
  }
  // Blanks at the very end of a range are dropped with the pending run.
}

const IdentifierSubstitution* findSubstitution(const SubstitutionList& substitutions,
                                               TokenText name) {
  for (const IdentifierSubstitution& substitution : substitutions) {
    if (name == substitution.from)
      return &substitution;
  }
  return nullptr;
}

}  // namespace

void filterTokens(TokenIterator first, TokenIterator last, std::vector<Token>& out) {
  out.clear();
  const TokenSpan tokens = tokenSpan(first, last);
  forEachWrittenToken(tokens.data(), tokens.data() + tokens.size(),
                      [&out](const Token& token) { out.push_back(token); });
}

void writeTokens(TokenSpan tokens, const SubstitutionList& substitutions, std::string& out) {
  out.clear();
  const bool substitute = !substitutions.empty();
  forEachWrittenToken(tokens.data(), tokens.data() + tokens.size(), [&](const Token& token) {
    if (token.kind == TokenKind::Identifier && substitute) {
      const IdentifierSubstitution* match = findSubstitution(substitutions, token.text);
      if (match == nullptr) {
        out += token.text;
        return;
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
        out.append(token.text.view().substr(3));
      }
    } else {
      out += token.text;
    }
  });
}

void writeTokens(TokenSpan tokens, std::string& out) {
  writeTokens(tokens, SubstitutionList(), out);
}

void writeTokens(TokenIterator first, TokenIterator last, const SubstitutionList& substitutions,
                 std::string& out) {
  writeTokens(tokenSpan(first, last), substitutions, out);
}

void writeTokens(TokenIterator first, TokenIterator last, std::string& out) {
  writeTokens(tokenSpan(first, last), SubstitutionList(), out);
}

}  // namespace CCodeGenerator
