// Token vectors for model tests, made without the template scanner: a small
// splitter that knows just enough of the template language for test texts.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/line_table.h"
#include "model/token.h"

namespace CCodeGenerator::testing {

// Tokens view their texts, as the parser's view the file; test texts live
// here, with the line table that gives their tokens' positions, until the test
// program ends.
struct KeptTestText {
  std::string text;
  LineTable lines;
};

inline std::deque<KeptTestText>& keptTestTexts() {
  static std::deque<KeptTestText> texts;
  return texts;
}

inline std::string_view keepTestText(std::string text) {
  KeptTestText& kept = keptTestTexts().emplace_back();
  kept.text = std::move(text);
  kept.lines = LineTable(kept.text);
  return kept.text;
}

// The line table of the kept text that `token` views; null for a token of
// another text.
inline const LineTable* linesOf(const Token& token) {
  for (const KeptTestText& kept : keptTestTexts()) {
    if (kept.lines.contains(token.text.data()))
      return &kept.lines;
  }
  return nullptr;
}

inline const LineTable* linesOf(const std::vector<Token>& tokens) {
  return tokens.empty() ? nullptr : linesOf(tokens.front());
}

// Constructs view the tokens they are made of, as they view the parser's;
// test tokens given to them live here until the test program ends.
inline const std::vector<Token>& keepTestTokens(std::vector<Token> tokens) {
  static std::deque<std::vector<Token>> kept;
  return kept.emplace_back(std::move(tokens));
}

inline Token makeToken(TokenKind kind, std::string_view text) {
  Token token;
  token.kind = kind;
  token.text = text;
  return token;
}

// Splits `text` into tokens: identifiers (every word, keywords included),
// integers, runs of spaces, tabs, line breaks, the three comment kinds,
// directive list brackets, string literals and one-character punctuation.
// Their lines and columns (from 1, a tab one column) come from linesOf.
inline std::vector<Token> lexTokens(const std::string& source) {
  const std::string_view text = keepTestText(source);
  std::vector<Token> tokens;
  size_t i = 0;
  auto startsWith = [&](const char* prefix) {
    return text.compare(i, strlen(prefix), prefix) == 0;
  };
  while (i < text.size()) {
    const size_t start = i;
    const char c = text[i];
    TokenKind kind;
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      while (i < text.size() &&
             (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) {
        ++i;
      }
      kind = TokenKind::Identifier;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        ++i;
      }
      kind = TokenKind::Integer;
    } else if (c == ' ') {
      while (i < text.size() && text[i] == ' ') {
        ++i;
      }
      kind = TokenKind::Whitespace;
    } else if (c == '\t' || c == '\n') {
      ++i;
      kind = c == '\t' ? TokenKind::Tab : TokenKind::LineBreak;
    } else if (startsWith("/*[[") || startsWith("]]*/")) {
      kind = c == '/' ? TokenKind::StartDirective : TokenKind::EndDirective;
      i += 4;
    } else if (startsWith("//")) {
      kind = startsWith("///") ? TokenKind::Comment : TokenKind::DeveloperComment;
      i = std::min(text.find('\n', i), text.size());
    } else if (startsWith("/*")) {
      const size_t close = text.find("*/", i + 2);
      if (close == std::string_view::npos) {
        throw std::invalid_argument("unterminated comment in test text");
      }
      kind = TokenKind::CStyleComment;
      i = close + 2;
    } else if (c == '"') {
      ++i;
      while (i < text.size() && text[i] != '"') {
        i += text[i] == '\\' ? 2 : 1;
      }
      if (i >= text.size()) {
        throw std::invalid_argument("unterminated string in test text");
      }
      ++i;
      kind = TokenKind::StringLiteral;
    } else {
      switch (c) {
        case ';':
          kind = TokenKind::Semicolon;
          break;
        case ',':
          kind = TokenKind::Comma;
          break;
        case '(':
          kind = TokenKind::LeftParen;
          break;
        case ')':
          kind = TokenKind::RightParen;
          break;
        case '{':
          kind = TokenKind::LeftBrace;
          break;
        case '}':
          kind = TokenKind::RightBrace;
          break;
        case '[':
          kind = TokenKind::LeftBracket;
          break;
        case ']':
          kind = TokenKind::RightBracket;
          break;
        case '*':
          kind = TokenKind::Star;
          break;
        case '&':
          kind = TokenKind::Ampersand;
          break;
        case '=':
          kind = TokenKind::Assign;
          break;
        case '+':
          kind = TokenKind::Plus;
          break;
        case '-':
          kind = TokenKind::Minus;
          break;
        case '.':
          kind = TokenKind::Dot;
          break;
        case '#':
          kind = TokenKind::Hash;
          break;
        case '<':
          kind = TokenKind::Less;
          break;
        case '>':
          kind = TokenKind::Greater;
          break;
        case '!':
          kind = TokenKind::Not;
          break;
        case '/':
          kind = TokenKind::Slash;
          break;
        case '%':
          kind = TokenKind::Percent;
          break;
        default:
          throw std::invalid_argument(std::string("no test token for '") + c + "'");
      }
      ++i;
    }
    tokens.push_back(makeToken(kind, text.substr(start, i - start)));
  }
  return tokens;
}

// `lexTokens` with every token whose text is `word` marked omitFromOutput, as
// the parser marks the template-only words of a function header.
inline std::vector<Token> lexTokensOmitting(const std::string& text, const std::string& word) {
  std::vector<Token> tokens = lexTokens(text);
  for (Token& token : tokens) {
    token.omitFromOutput = token.text == word;
  }
  return tokens;
}

}  // namespace CCodeGenerator::testing
