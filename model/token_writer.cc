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
// `x--5` would read as a decrement.
void appendReplacement(const std::string& to, size_t start, std::string& out) {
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
  const size_t start = out.size();
  const bool substitute = !substitutions.empty();
  // Tokens written as they are whose texts follow one another in memory (the
  // template's own text, as scanned) are appended as one run.
  const char* runBegin = nullptr;
  const char* runEnd = nullptr;
  const auto flushRun = [&] {
    if (runBegin != runEnd) {
      out.append(runBegin, static_cast<size_t>(runEnd - runBegin));
    }
    runBegin = runEnd = nullptr;
  };
  const auto writeAsItIs = [&](TokenText text) {
    if (text.data() != runEnd || runBegin == nullptr) {
      flushRun();
      runBegin = text.data();
    }
    runEnd = text.data() + text.size();
  };
  forEachWrittenToken(tokens.data(), tokens.data() + tokens.size(), [&](const Token& token) {
    if (token.kind == TokenKind::Identifier && substitute) {
      const IdentifierSubstitution* match = findSubstitution(substitutions, token.text);
      if (match == nullptr) {
        writeAsItIs(token.text);
        return;
      }
      flushRun();
      appendReplacement(match->to, start, out);
    } else if (token.kind == TokenKind::Comment) {
      flushRun();
      appendOutputComment(token, out);
    } else {
      writeAsItIs(token.text);
    }
  });
  flushRun();
}

CompiledTokens::CompiledTokens(TokenSpan tokens) : source_(tokens) {
  // Which tokens are written does not depend on the substitutions: only what
  // an identifier becomes does.
  forEachWrittenToken(tokens.data(), tokens.data() + tokens.size(), [&](const Token& token) {
    if (token.kind == TokenKind::Identifier) {
      identifiers_.push_back(Identifier{static_cast<uint32_t>(text_.size()),
                                        static_cast<uint32_t>(token.text.size())});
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
    appendReplacement(match->to, start, out);
  }
  if (written < text.size()) {
    out.append(text.substr(written));
  }
}

void writeTokens(TokenSpan tokens, std::string& out) {
  writeTokens(tokens, SubstitutionList(), out);
}

void writeTokens(TokenIterator first, TokenIterator last, std::string& out) {
  writeTokens(tokenSpan(first, last), SubstitutionList(), out);
}

}  // namespace CCodeGenerator
