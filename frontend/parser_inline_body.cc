// Analysis of an inline template's body over the stored tokens: the local
// declarations at its top (without the error variable, which the generated
// function declares once) and the code before its error label.
#include <memory>

#include "frontend/parser.h"

namespace CCodeGenerator {
namespace {

bool isBlankOrComment(TokenKind kind) {
  return kind == TokenKind::Whitespace || kind == TokenKind::Tab || kind == TokenKind::Comment ||
         kind == TokenKind::CStyleComment || kind == TokenKind::DeveloperComment;
}

void appendMerged(std::vector<TokenIndexRange>& ranges, TokenIndexRange range) {
  if (!ranges.empty() && ranges.back().second == range.first) {
    ranges.back().second = range.second;
  } else {
    ranges.push_back(range);
  }
}

}  // namespace

void Parser::analyseInlineBody(uint32_t open, uint32_t close,
                               std::vector<LocalVarDecl*>& localVarDecls,
                               std::vector<TokenIndexRange>& localVarDeclRanges,
                               TokenIndexRange& inlineCodeRange) {
  std::string errorName;
  std::string errorType;
  Directive* directive = nullptr;
  const bool hasErrorName = findDirective(DirectiveKey::kErrorVarName, directive);
  if (hasErrorName)
    directive->getValueText(errorName);
  // Without an error type directive the error variable's type is not checked;
  // generation rejects such a template anyway.
  const bool hasErrorType = findDirective(DirectiveKey::kErrorType, directive);
  if (hasErrorType)
    directive->getValueText(errorType);

  // The first statement starts at the first significant token or just after
  // the first line break, whichever comes first.
  uint32_t statement = open + 1;
  while (statement < close && isLayoutToken(tokens[statement].kind)) {
    if (tokens[statement++].kind == TokenKind::LineBreak)
      break;
  }

  // declaration ::= [ 'const' | 'static' ] type declarator { ',' declarator } ';'
  // declarator ::= { '*' } name { token }
  // The first statement that is not of this shape ends the declaration block.
  while (statement < close) {
    uint32_t t = statement;
    while (t < close && isLayoutToken(tokens[t].kind))
      ++t;
    if (t >= close)
      break;
    bool qualified = false;
    if (tokens[t].kind == TokenKind::KeywordConst || tokens[t].kind == TokenKind::KeywordStatic) {
      qualified = true;
      t = nextSignificant(t, close);
    }
    if (t >= close || tokens[t].kind != TokenKind::Identifier)
      break;
    const std::string& type = tokens[t].text;

    std::vector<TokenIndexRange> retained;
    std::vector<std::unique_ptr<LocalVarDecl>> declared;
    uint32_t declarator = nextSignificant(t, close);
    retained.emplace_back(statement, declarator);
    bool isDeclaration = false;
    uint32_t previousEnd = 0;  // the comma that ended the previous declarator
    while (declarator < close) {
      uint32_t i = declarator;
      int stars = 0;
      while (i < close && tokens[i].kind == TokenKind::Star) {
        ++stars;
        i = nextSignificant(i, close);
      }
      if (i >= close || tokens[i].kind != TokenKind::Identifier)
        break;
      const Token& name = tokens[i];
      bool isArray = false;
      uint32_t end = i + 1;
      while (end < close && tokens[end].kind != TokenKind::Comma &&
             tokens[end].kind != TokenKind::Semicolon) {
        if (tokens[end].kind == TokenKind::LeftBracket)
          isArray = true;
        ++end;
      }
      if (end >= close)
        break;

      if (hasErrorName && name.text == errorName) {
        if (stars != 0 || isArray || qualified || (hasErrorType && type != errorType)) {
          errorThenStop(name, "invalid local error variable declaration: " + name.text);
        }
      } else {
        if (!declared.empty())
          retained.emplace_back(previousEnd, declarator);
        retained.emplace_back(declarator, end);
        declared.push_back(std::make_unique<LocalVarDecl>(name.text));
      }
      previousEnd = end;
      if (tokens[end].kind == TokenKind::Comma) {
        declarator = nextSignificant(end, close);
        continue;
      }
      // The tail: the semicolon and the rest of its line.
      uint32_t tail = end + 1;
      while (tail < close && isBlankOrComment(tokens[tail].kind))
        ++tail;
      if (tail < close && tokens[tail].kind == TokenKind::LineBreak)
        ++tail;
      if (!declared.empty()) {
        retained.emplace_back(end, tail);
        for (const auto& range : retained)
          appendMerged(localVarDeclRanges, range);
        for (auto& local : declared)
          localVarDecls.push_back(local.release());
      }
      isDeclaration = true;
      statement = tail;
      break;
    }
    if (!isDeclaration)
      break;
  }
  const uint32_t blockEnd = statement;

  // The code starts after the blank lines that follow the declarations.
  uint32_t codeStart = blockEnd;
  for (uint32_t i = blockEnd; i < close; ++i) {
    const TokenKind kind = tokens[i].kind;
    if (kind == TokenKind::LineBreak) {
      codeStart = i + 1;
    } else if (kind != TokenKind::Whitespace && kind != TokenKind::Tab &&
               kind != TokenKind::DeveloperComment) {
      break;
    }
  }

  // The code ends at the error label, or at the closing brace, less the
  // trailing blank lines before it.
  std::string label;
  const bool hasLabel = findDirective(DirectiveKey::kErrorLabel, directive);
  if (hasLabel)
    directive->getValueText(label);
  uint32_t codeEnd = close;
  bool lineBreakRemembered = false;
  uint32_t rememberedLineBreak = 0;
  for (uint32_t i = codeStart; i < close; ++i) {
    const Token& token = tokens[i];
    if (hasLabel && token.kind == TokenKind::Identifier && token.text == label) {
      const uint32_t after = nextSignificant(i, close);
      if (after < close && tokens[after].kind == TokenKind::Colon) {
        codeEnd = i;
        break;
      }
    }
    if (token.kind == TokenKind::LineBreak) {
      if (!lineBreakRemembered) {
        lineBreakRemembered = true;
        rememberedLineBreak = i;
      }
    } else if (!isLayoutToken(token.kind) || token.kind == TokenKind::CStyleComment ||
               token.kind == TokenKind::Comment) {
      lineBreakRemembered = false;
    }
  }
  if (lineBreakRemembered)
    codeEnd = rememberedLineBreak + 1;
  inlineCodeRange = {codeStart, codeEnd};
}

}  // namespace CCodeGenerator
