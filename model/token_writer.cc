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
  // Lists are short; lengths and first bytes settle most comparisons.
  const size_t size = name.size();
  for (const IdentifierSubstitution& substitution : substitutions) {
    const std::string& from = substitution.from;
    if (from.size() == size && (size == 0 || (from[0] == name[0] && name.view() == from)))
      return &substitution;
  }
  return nullptr;
}

// The replacement of an identifier, appended to `out` (whose text written by
// this call starts at `start`): a `*` before `&x`, or a `&` before `*p`,
// cancel out; a sign before a replacement that starts with the same sign (a
// negative argument after a minus) is kept apart from it by a space, since
// `x--5` would read as a decrement.  Before a postfix operator (`->`, `.`,
// `[`, `(`, `++`, `--`) a replacement that starts with a unary `&` or `*`
// is put in parentheses, as the operator binds tighter: `cfg->lvl` with `cfg`
// passed as `&cfg` is `(&cfg)->lvl`.
void appendReplacement(const std::string& to, size_t start, bool beforePostfix, std::string& out) {
  if (beforePostfix && !to.empty() && (to.front() == '&' || to.front() == '*')) {
    out += '(';
    out += to;
    out += ')';
    return;
  }
  if (out.size() > start && !to.empty()) {
    const char before = out.back();
    const char first = to.front();
    if ((before == '*' && first == '&') || (before == '&' && first == '*')) {
      out.pop_back();
      out.append(to, 1, std::string::npos);
      return;
    }
    if ((first == '-' || first == '+') && before == first)
      out += ' ';
  }
  out += to;
}

// Blanks, line breaks and line continuations: what stands between the
// tokens of an expression without being one.
bool isLayout(const Token& token) {
  return isBlank(token) || token.kind == TokenKind::LineBreak ||
         token.kind == TokenKind::LineContinuation;
}

bool startsPostfixOperator(TokenKind kind) {
  return kind == TokenKind::Dot || kind == TokenKind::LeftBracket || kind == TokenKind::LeftParen ||
         kind == TokenKind::Increment || kind == TokenKind::Decrement;
}

// A three-slash comment reaches the generated code as a two-slash one.
void appendOutputComment(const Token& comment, std::string& out) {
  out += "//";
  if (comment.text.size() > 3) {
    out.append(comment.text.view().substr(3));
  }
}

}  // namespace

void writeTokens(TokenSpan tokens, const SubstitutionList& substitutions, std::string& out) {
  out.clear();
  appendTokens(tokens, substitutions, out);
}

void appendTokens(TokenSpan tokens, const SubstitutionList& substitutions, std::string& out) {
  if (!substitutions.empty()) {
    // Which identifiers are replaced, and how, is worked out as for a text
    // written again and again.
    CompiledTokens(tokens).append(substitutions, out);
    return;
  }
  // Tokens whose texts follow one another in memory (the template's own
  // text, as scanned) are appended as one run.
  const char* runBegin = nullptr;
  const char* runEnd = nullptr;
  const auto flushRun = [&] {
    if (runBegin != runEnd) {
      out.append(runBegin, static_cast<size_t>(runEnd - runBegin));
    }
    runBegin = runEnd = nullptr;
  };
  forEachWrittenToken(tokens.data(), tokens.data() + tokens.size(), [&](const Token& token) {
    if (token.kind == TokenKind::Comment) {
      flushRun();
      appendOutputComment(token, out);
      return;
    }
    const TokenText text = token.text;
    if (text.data() != runEnd || runBegin == nullptr) {
      flushRun();
      runBegin = text.data();
    }
    runEnd = text.data() + text.size();
  });
  flushRun();
}

CompiledTokens::CompiledTokens(TokenSpan tokens) : source_(tokens) {
  // Which tokens are written does not depend on the substitutions: only what
  // an identifier becomes does.  A member name, right after `.` or `->` (the
  // tokens `-` and `>` side by side), is never replaced; of the others it is
  // noted whether a postfix operator follows.
  bool afterIdentifier = false;       // the last significant token is a replaceable identifier
  bool minusAfterIdentifier = false;  // ... and a `-` came after it
  bool afterMemberOperator = false;   // the last significant token is `.` or ends `->`
  bool minusJustBefore = false;       // the token written just before is `-`
  forEachWrittenToken(tokens.data(), tokens.data() + tokens.size(), [&](const Token& token) {
    bool replaceable = false;
    if (!isLayout(token)) {
      const bool arrow = token.kind == TokenKind::Greater && minusJustBefore;
      if (minusAfterIdentifier) {
        identifiers_.back().beforePostfix = arrow;
      } else if (afterIdentifier) {
        identifiers_.back().beforePostfix = startsPostfixOperator(token.kind);
      }
      minusAfterIdentifier = afterIdentifier && token.kind == TokenKind::Minus;
      replaceable = token.kind == TokenKind::Identifier && !afterMemberOperator;
      afterIdentifier = replaceable;
      afterMemberOperator = token.kind == TokenKind::Dot || arrow;
    }
    minusJustBefore = token.kind == TokenKind::Minus;
    if (replaceable) {
      identifiers_.push_back(Identifier{static_cast<uint32_t>(text_.size()),
                                        static_cast<uint32_t>(token.text.size()), false});
      text_ += token.text;
    } else if (token.kind == TokenKind::Comment) {
      appendOutputComment(token, text_);
    } else {
      text_ += token.text;
    }
  });
}

void CompiledTokens::append(const SubstitutionList& substitutions, std::string& out) const {
  if (substitutions.empty()) {
    out += text_;
    return;
  }
  const size_t start = out.size();
  const std::string_view text(text_);
  size_t written = 0;  // text_ up to here is in `out`
  for (const Identifier& identifier : identifiers_) {
    const IdentifierSubstitution* match =
        findSubstitution(substitutions, text.substr(identifier.start, identifier.size));
    if (match == nullptr) {
      continue;  // written with the text around it
    }
    if (identifier.start > written) {
      out.append(text.substr(written, identifier.start - written));
    }
    written = identifier.start + identifier.size;
    appendReplacement(match->to, start, identifier.beforePostfix, out);
  }
  if (written < text.size()) {
    out.append(text.substr(written));
  }
}

std::vector<int32_t> writtenLines(TokenSpan tokens, const LineTable& lines) {
  std::vector<int32_t> result;
  bool lineStarts = true;  // the next character written starts a line
  uint32_t hint = 0;
  forEachWrittenToken(tokens.data(), tokens.data() + tokens.size(), [&](const Token& token) {
    const std::string_view text = token.text.view();
    if (text.empty())
      return;
    if (lineStarts) {
      result.push_back(lines.positionOf(text.data(), hint).line);
      lineStarts = false;
    }
    // A comment or literal over several lines starts each of them; a line
    // break ends the line it stands on.
    for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
      if (at + 1 < text.size())
        result.push_back(lines.positionOf(text.data() + at + 1, hint).line);
      else
        lineStarts = true;
    }
  });
  return result;
}

void writeTokens(TokenSpan tokens, std::string& out) {
  writeTokens(tokens, SubstitutionList(), out);
}

void writeTokens(TokenIterator first, TokenIterator last, std::string& out) {
  writeTokens(tokenSpan(first, last), SubstitutionList(), out);
}

}  // namespace CCodeGenerator
