// Typedefs, struct and enum definitions and global variables, which become
// constructs of their own in exclude mode.  Only a small fixed shape of C
// declaration is recognised; the first problem ends the parse.
#include "frontend/parser.h"

namespace CCodeGenerator {
namespace {

// Turns a typedef or global declaration into a construct: optional leading words, then a head that
// yields the declared name, then a tail that takes array bounds, initializer and semicolon. The
// steps share currentToken: each starts on the first token not yet consumed and leaves it on the
// next one. Typedefs and globals run through the same head and tail, where isTypedef picks the
// messages and a few rules. The construct is created only once the tail has accepted the
// semicolon, so a failed declaration adds nothing to the lists.
const char* invalidMessage(bool isTypedef) {
  return isTypedef ? "invalid typedef" : "invalid global variable declaration";
}

}  // namespace

// globalVarDecl ::= [ 'static' | 'extern' ] [ 'const' ] head tail
void Parser::parseGlobalVarDecl(uint32_t start) {
  const Token first = currentToken;
  if (currentToken.kind == TokenKind::KeywordStatic ||
      currentToken.kind == TokenKind::KeywordExtern) {
    readSignificantToken();
  }
  if (currentToken.kind == TokenKind::KeywordConst)
    readSignificantToken();
  enumConstants_.clear();
  const std::string name = parseDeclarationHead(first, false);
  parseDeclarationTail(first, false);
  result_->globalVarDecls_.items.push_back(
      new GlobalVarDecl(name, tokenAt(start), tokenAt(lastTokenIndex()), &lines()));
  result_->globalVarDecls_.items.back()->enumConstants = std::move(enumConstants_);
}

// typedef ::= 'typedef' head tail
void Parser::parseTypedef(uint32_t start) {
  const Token first = currentToken;
  readSignificantToken();
  enumConstants_.clear();
  const std::string name = parseDeclarationHead(first, true);
  parseDeclarationTail(first, true);
  result_->typedefs_.items.push_back(
      new Typedef(name, tokenAt(start), tokenAt(lastTokenIndex()), &lines()));
  result_->typedefs_.items.back()->enumConstants = std::move(enumConstants_);
}

// head ::= taggedHead | plainHead
std::string Parser::parseDeclarationHead(const Token& first, bool isTypedef) {
  if (currentToken.kind == TokenKind::KeywordStruct ||
      currentToken.kind == TokenKind::KeywordEnum) {
    return parseTaggedHead(first, isTypedef);
  }
  return parsePlainHead(first, isTypedef);
}

// plainHead ::= identifier ( { '*' } identifier | identifier { identifier } [ { '*' } identifier ]
// )
std::string Parser::parsePlainHead(const Token& first, bool isTypedef) {
  const char* invalid = invalidMessage(isTypedef);
  if (currentToken.kind != TokenKind::Identifier)
    errorThenStop(first, invalid);
  readSignificantToken();
  std::string name;
  // In `A *p` the star follows the first word at once. Without a star a second identifier is
  // required, so `A;` stops here.
  if (currentToken.kind != TokenKind::Star) {
    if (currentToken.kind != TokenKind::Identifier)
      errorThenStop(first, invalid);
    while (currentToken.kind == TokenKind::Identifier) {
      name = currentToken.text;
      readSignificantToken();
    }
    // `A B c` leaves the loop with c as the name. In `A B *p` the star shows that B was still a
    // type word, and the name is replaced by p below.
    if (currentToken.kind != TokenKind::Star)
      return name;
  }
  while (currentToken.kind == TokenKind::Star)
    readSignificantToken();
  if (currentToken.kind != TokenKind::Identifier)
    errorThenStop(first, invalid);
  name = currentToken.text;
  readSignificantToken();
  return name;
}

// taggedHead ::= ( 'struct' | 'enum' ) [ tag ] [ '{' ... '}' ] { '*' } ( identifier | ';' )
std::string Parser::parseTaggedHead(const Token& first, bool isTypedef) {
  const char* invalid = invalidMessage(isTypedef);
  const bool isEnum = currentToken.kind == TokenKind::KeywordEnum;
  readSignificantToken();
  bool hasTag = false;
  Token tag;
  if (currentToken.kind == TokenKind::Identifier) {
    hasTag = true;
    tag = currentToken;
    readSignificantToken();
  }
  bool hasBody = false;
  if (currentToken.kind == TokenKind::LeftBrace) {
    const uint32_t open = lastTokenIndex();
    if (!skipBalanced(TokenKind::LeftBrace, TokenKind::RightBrace)) {
      errorThenEndOfFile(first, invalid);
    }
    if (isEnum)
      enumConstants_ = enumerationConstants(open, lastTokenIndex());
    hasBody = true;
    readSignificantToken();
  }
  while (currentToken.kind == TokenKind::Star)
    readSignificantToken();

  if (isTypedef) {
    if (currentToken.kind != TokenKind::Identifier)
      errorThenStop(first, invalid);
    if (hasTag && hasBody) {
      errorThenStop(tag,
                    "a typedef that is combined with a struct or enum definition cannot contain a "
                    "tag name");
    }
    const std::string name = currentToken.text;
    readSignificantToken();
    return name;
  }
  if (currentToken.kind == TokenKind::Identifier) {
    if (hasTag && hasBody) {
      errorThenStop(tag,
                    "a global variable declaration that is combined with a struct or enum "
                    "definition cannot contain a tag name");
    }
    const std::string name = currentToken.text;
    readSignificantToken();
    return name;
  }
  if (currentToken.kind == TokenKind::Semicolon) {
    // Only a tagged definition may stand alone: struct point { ... };
    if (hasTag && hasBody)
      return tag.text;
    errorThenStop(first, "invalid struct or enum definition");
  }
  errorThenStop(first, invalid);
}

// enumBody ::= '{' constant [ '=' expression ] { ',' constant [ '=' expression ] } [ ',' ] '}'
// An expression's parentheses are skipped: only a comma outside them starts a constant.
std::vector<std::string> Parser::enumerationConstants(uint32_t open, uint32_t close) const {
  std::vector<std::string> constants;
  bool expectConstant = true;
  int depth = 0;
  for (uint32_t t = open + 1; t < close; ++t) {
    const Token& token = tokens[t];
    if (isLayoutToken(token.kind))
      continue;
    if (token.kind == TokenKind::LeftParen) {
      ++depth;
    } else if (token.kind == TokenKind::RightParen) {
      --depth;
    } else if (token.kind == TokenKind::Comma && depth == 0) {
      expectConstant = true;
      continue;
    } else if (expectConstant && token.kind == TokenKind::Identifier) {
      constants.emplace_back(token.text.view());
    }
    expectConstant = false;
  }
  return constants;
}

// tail ::= { '[' ... ']' } [ '=' initializer ] ';'
void Parser::parseDeclarationTail(const Token& first, bool isTypedef) {
  const char* invalid = invalidMessage(isTypedef);
  while (currentToken.kind == TokenKind::LeftBracket) {
    if (!skipBalanced(TokenKind::LeftBracket, TokenKind::RightBracket)) {
      errorThenEndOfFile(first, invalid);
    }
    readSignificantToken();
  }
  if (currentToken.kind == TokenKind::Assign) {
    readSignificantToken();
    // Parentheses are not tracked: a comma inside a call ends the initializer.
    while (currentToken.kind != TokenKind::Semicolon && currentToken.kind != TokenKind::Comma) {
      if (currentToken.kind == TokenKind::EndOfInput)
        errorThenEndOfFile(first, invalid);
      // Jumping to the matching brace hides the commas inside: `= { 1, 2 };` reaches the semicolon
      // instead of ending at the first comma.
      if (currentToken.kind == TokenKind::LeftBrace &&
          !skipBalanced(TokenKind::LeftBrace, TokenKind::RightBrace)) {
        errorThenEndOfFile(first, invalid);
      }
      readSignificantToken();
    }
  }
  if (currentToken.kind == TokenKind::Semicolon) {
    skipLayoutTokens();
    return;
  }
  // Reached by `a, b;` as well as by `a = 1, b;`, since the initializer loop also stops at a
  // comma.
  if (currentToken.kind == TokenKind::Comma) {
    errorThenStop(first, isTypedef ? "typedef types must be declared individually"
                                   : "global variables must be declared individually");
  }
  errorThenStop(first, invalid);
}

}  // namespace CCodeGenerator
