// Analysis of an inline template's body over the stored tokens: the local
// declarations at its top (without the error variable, which the generated
// function declares once) and the code before its error label.
#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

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

// The tokens of one body, up to its closing brace `close`.
struct BodyTokens {
  const std::vector<Token>& tokens;
  const uint32_t close;

  bool is(uint32_t index, TokenKind kind) const {
    return index < close && tokens[index].kind == kind;
  }
  // The first significant token after `index`, or `close`.
  uint32_t nextSignificant(uint32_t index) const { return skipLayout(index + 1); }
  // The first significant token at or after `index`, or `close`.
  uint32_t skipLayout(uint32_t index) const {
    while (index < close && isLayoutToken(tokens[index].kind))
      ++index;
    return std::min(index, close);
  }
};

// The error variable as the template's directives name it.  Without an error
// type directive its type is not checked; generation rejects such a template
// anyway.
struct ErrorVariable {
  explicit ErrorVariable(const Template& parsed)
      : name(parsed.directiveValue(DirectiveKey::kErrorVarName)),
        type(parsed.directiveValue(DirectiveKey::kErrorType)) {}

  const std::optional<std::string_view> name;
  const std::optional<std::string_view> type;
};

// declaration ::= [ 'const' | 'static' ] type declarator { ',' declarator } ';'
struct DeclarationHead {
  bool found = false;
  bool qualified = false;
  std::string_view type;
  uint32_t firstDeclarator = 0;
};

DeclarationHead readDeclarationHead(const BodyTokens& body, uint32_t statement) {
  DeclarationHead head;
  uint32_t t = body.skipLayout(statement);
  if (body.is(t, TokenKind::KeywordConst) || body.is(t, TokenKind::KeywordStatic)) {
    head.qualified = true;
    t = body.nextSignificant(t);
  }
  if (!body.is(t, TokenKind::Identifier))
    return head;
  head.found = true;
  head.type = body.tokens[t].text;
  head.firstDeclarator = body.nextSignificant(t);
  return head;
}

// declarator ::= { '*' } name { token }, up to the comma or semicolon `end`.
struct Declarator {
  bool found = false;
  int stars = 0;
  bool isArray = false;
  uint32_t name = 0;
  uint32_t end = 0;
};

Declarator readDeclarator(const BodyTokens& body, uint32_t start) {
  Declarator declarator;
  uint32_t i = start;
  while (body.is(i, TokenKind::Star)) {
    ++declarator.stars;
    i = body.nextSignificant(i);
  }
  if (!body.is(i, TokenKind::Identifier))
    return declarator;
  declarator.name = i;
  uint32_t end = i + 1;
  while (end < body.close && !body.is(end, TokenKind::Comma) &&
         !body.is(end, TokenKind::Semicolon)) {
    declarator.isArray = declarator.isArray || body.is(end, TokenKind::LeftBracket);
    ++end;
  }
  declarator.end = end;
  declarator.found = end < body.close;
  return declarator;
}

// After a declaration's semicolon: the blanks and comments of its line and
// the line break that ends it.
uint32_t statementTail(const BodyTokens& body, uint32_t semicolon) {
  uint32_t tail = semicolon + 1;
  while (tail < body.close && isBlankOrComment(body.tokens[tail].kind))
    ++tail;
  if (body.is(tail, TokenKind::LineBreak))
    ++tail;
  return tail;
}

// One statement of the declaration block: the token ranges that stay in the
// locals' text (every declarator but the error variable's, with the
// separators between them) and the locals it declares.
struct LocalDeclaration {
  bool isDeclaration = false;
  uint32_t next = 0;  // the statement that follows it
  std::vector<TokenIndexRange> retained;
  std::vector<std::unique_ptr<LocalVarDecl>> declared;
  // The error variable declared as something other than a plain variable of
  // the error type.
  const Token* invalidErrorVariable = nullptr;
};

LocalDeclaration readLocalDeclaration(const BodyTokens& body, uint32_t statement,
                                      const ErrorVariable& errorVariable) {
  LocalDeclaration declaration;
  const DeclarationHead head = readDeclarationHead(body, statement);
  if (!head.found)
    return declaration;
  declaration.retained.emplace_back(statement, head.firstDeclarator);
  uint32_t previousEnd = 0;  // the comma that ended the previous declarator
  for (uint32_t start = head.firstDeclarator; start < body.close;) {
    const Declarator declarator = readDeclarator(body, start);
    if (!declarator.found)
      break;
    const Token& name = body.tokens[declarator.name];
    if (errorVariable.name && name.text == *errorVariable.name) {
      if (declarator.stars != 0 || declarator.isArray || head.qualified ||
          (errorVariable.type && head.type != *errorVariable.type)) {
        declaration.invalidErrorVariable = &name;
        return declaration;
      }
    } else {
      if (!declaration.declared.empty())
        declaration.retained.emplace_back(previousEnd, start);
      declaration.retained.emplace_back(start, declarator.end);
      declaration.declared.push_back(std::make_unique<LocalVarDecl>(name.text));
    }
    previousEnd = declarator.end;
    if (body.is(declarator.end, TokenKind::Comma)) {
      start = body.nextSignificant(declarator.end);
      continue;
    }
    declaration.next = statementTail(body, declarator.end);
    declaration.retained.emplace_back(declarator.end, declaration.next);
    declaration.isDeclaration = true;
    break;
  }
  return declaration;
}

// The first statement starts at the first significant token or just after
// the first line break, whichever comes first.
uint32_t firstStatement(const BodyTokens& body, uint32_t open) {
  uint32_t statement = open + 1;
  while (statement < body.close && isLayoutToken(body.tokens[statement].kind)) {
    if (body.tokens[statement++].kind == TokenKind::LineBreak)
      break;
  }
  return statement;
}

// The code starts after the blank lines that follow the declarations.
uint32_t inlineCodeStart(const BodyTokens& body, uint32_t blockEnd) {
  uint32_t codeStart = blockEnd;
  for (uint32_t i = blockEnd; i < body.close; ++i) {
    const TokenKind kind = body.tokens[i].kind;
    if (kind == TokenKind::LineBreak) {
      codeStart = i + 1;
    } else if (kind != TokenKind::Whitespace && kind != TokenKind::Tab &&
               kind != TokenKind::DeveloperComment) {
      break;
    }
  }
  return codeStart;
}

// The code ends at the error label (its name followed by a colon), or at the
// closing brace, less the trailing blank lines before it.
uint32_t inlineCodeEnd(const BodyTokens& body, uint32_t codeStart,
                       std::optional<std::string_view> label) {
  bool lineBreakRemembered = false;
  uint32_t rememberedLineBreak = 0;
  for (uint32_t i = codeStart; i < body.close; ++i) {
    const Token& token = body.tokens[i];
    if (label && token.kind == TokenKind::Identifier && token.text == *label &&
        body.is(body.nextSignificant(i), TokenKind::Colon)) {
      return lineBreakRemembered ? rememberedLineBreak + 1 : i;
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
  return lineBreakRemembered ? rememberedLineBreak + 1 : body.close;
}

}  // namespace

void Parser::analyseInlineBody(uint32_t open, uint32_t close,
                               std::vector<LocalVarDecl*>& localVarDecls,
                               std::vector<TokenIndexRange>& localVarDeclRanges,
                               TokenIndexRange& inlineCodeRange) {
  const BodyTokens body{tokens, close};
  const ErrorVariable errorVariable(*result_);
  // The first statement that is not a declaration ends the declaration block.
  uint32_t statement = firstStatement(body, open);
  while (statement < close) {
    LocalDeclaration declaration = readLocalDeclaration(body, statement, errorVariable);
    if (const Token* name = declaration.invalidErrorVariable) {
      errorThenStop(*name, "invalid local error variable declaration: " + name->text);
    }
    if (!declaration.isDeclaration)
      break;
    if (!declaration.declared.empty()) {
      for (const TokenIndexRange& range : declaration.retained)
        appendMerged(localVarDeclRanges, range);
      for (auto& local : declaration.declared)
        localVarDecls.push_back(local.release());
    }
    statement = declaration.next;
  }
  const uint32_t codeStart = inlineCodeStart(body, statement);
  inlineCodeRange = {codeStart, inlineCodeEnd(body, codeStart,
                                              result_->directiveValue(DirectiveKey::kErrorLabel))};
}

}  // namespace CCodeGenerator
