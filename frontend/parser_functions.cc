// Template and utility functions, their prototypes and parameters.  Bodies
// are brace-balanced token ranges; only inline template bodies are analysed
// further (parser_inline_body.cc).
#include <optional>
#include <string_view>

#include "frontend/parser.h"

namespace CCodeGenerator {
namespace {

// Reads a template or utility function from its marker word to the end of its prototype or body.
// Both kinds find their name by walking to the opening parenthesis; template parameters then
// become objects, while utility ones are only balanced. parsePrototypeOrBody records a prototype
// for later, or matches a body with a prototype recorded before it, and only a matched definition
// becomes a function object. Problems given to errorAt let the parse go on, whereas errorThenStop
// and errorThenEndOfFile do not return.
constexpr const char* kInvalidFunction = "invalid function definition or declaration";
constexpr const char* kInvalidParameter = "invalid parameter declaration";

// The first prototype of that name, exact bytes.
const FuncDecl* findPrototype(const std::vector<FuncDecl>& prototypes,
                              const std::unordered_map<std::string_view, uint32_t>& index,
                              std::string_view name) {
  const auto found = index.find(name);
  // Points into the vector, so it must be used before another prototype is appended, which may
  // move the records.
  return found == index.end() ? nullptr : &prototypes[found->second];
}

}  // namespace

// templateFunction ::= 'template' [ 'inline' ] 'static' returnType { token } name
//                      '(' parameterList ')' ( ';' | body )
void Parser::parseTemplateFunction(uint32_t start) {
  const Token marker = currentToken;
  const uint32_t markerIndex = lastTokenIndex();
  readSignificantToken();
  bool isInline = false;
  uint32_t inlineIndex = 0;
  if (currentToken.kind == TokenKind::KeywordInline) {
    isInline = true;
    inlineIndex = lastTokenIndex();
    readSignificantToken();
  }
  if (currentToken.kind == TokenKind::KeywordStatic) {
    readSignificantToken();
  } else {
    errorAt(marker, "template function must be static");
  }
  if (currentToken.kind != TokenKind::Identifier)
    errorThenStop(marker, kInvalidFunction);

  const TokenText returnType = currentToken.text;
  if (isInline) {
    if (returnType != "void")
      errorAt(marker, "inline template must return void");
  } else {
    const std::optional<std::string_view> errorType =
        result_->directiveValue(DirectiveKey::kErrorType);
    if (!errorType) {
      errorAt(marker, std::string("cannot validate template return type, missing error type "
                                  "directive: ") +
                          DirectiveKey::kErrorType);
    } else if (*errorType != returnType.view()) {
      errorAt(marker, "template must return error type: " + std::string(*errorType));
    }
  }

  const Token name = parseFunctionName(marker);
  std::vector<Parameter*>& parameters = parameterScratch.items;
  parseParameterList(parameters);
  if (currentToken.kind == TokenKind::EndOfInput)
    errorThenEndOfFile(marker, kInvalidFunction);
  readSignificantToken();

  const uint32_t markerIndices[] = {markerIndex, inlineIndex};
  const std::span<const uint32_t> markers(markerIndices, isInline ? 2 : 1);
  TokenIndexRange body{0, 0};
  const FuncDecl* prototype = parsePrototypeOrBody(marker, name, start, markers, templatePrototypes,
                                                   templatePrototypeIndex, body);
  if (prototype == nullptr) {
    for (Parameter* parameter : parameters)
      delete parameter;
    parameters.clear();
    return;
  }
  OwnedPointers<LocalVarDecl> localVarDecls;
  std::vector<TokenIndexRange> localVarDeclRanges;
  TokenIndexRange inlineCodeRange{0, 0};
  if (isInline)
    analyseInlineBody(body.first, body.second, localVarDecls.items, localVarDeclRanges,
                      inlineCodeRange);
  std::vector<TemplateFunction*>& functions = result_->templateFunctions_.items;
  functions.push_back(
      new TemplateFunction(&tokens, name.text, isInline, tokenAt(start), tokenAt(lastTokenIndex()),
                           tokenAt(prototype->first), tokenAt(prototype->end), parameters,
                           localVarDecls.release(), localVarDeclRanges, inlineCodeRange, &lines()));
  parameters.clear();  // the function owns them now
  result_->templateFunctionIndex_.try_emplace(name.text, functions.back());
}

// utilityFunction ::= 'utility' 'static' { token } name '(' ... ')' ( ';' | body )
void Parser::parseUtilityFunction(uint32_t start) {
  const Token marker = currentToken;
  const uint32_t markerIndex = lastTokenIndex();
  readSignificantToken();
  if (currentToken.kind == TokenKind::KeywordStatic) {
    readSignificantToken();
  } else {
    errorAt(marker, "utility function must be static");
  }
  const Token name = parseFunctionName(marker);

  // The parameter list is not examined, only balanced.
  readSignificantToken();
  for (int depth = 1; currentToken.kind != TokenKind::RightParen || depth > 1;
       readSignificantToken()) {
    if (currentToken.kind == TokenKind::EndOfInput)
      errorThenEndOfFile(marker, kInvalidFunction);
    if (currentToken.kind == TokenKind::LeftParen)
      ++depth;
    if (currentToken.kind == TokenKind::RightParen)
      --depth;
  }
  readSignificantToken();

  TokenIndexRange body{0, 0};
  const uint32_t markers[] = {markerIndex};
  const FuncDecl* prototype = parsePrototypeOrBody(marker, name, start, markers, utilityPrototypes,
                                                   utilityPrototypeIndex, body);
  if (prototype == nullptr)
    return;
  std::vector<Function*>& functions = result_->utilityFunctions_.items;
  functions.push_back(new Function(name.text, tokenAt(start), tokenAt(lastTokenIndex()),
                                   tokenAt(prototype->first), tokenAt(prototype->end), &lines()));
  result_->utilityFunctionIndex_.try_emplace(name.text, functions.back());
}

// ( ';' | body ) after a function's parameter list.  A prototype is recorded
// in `prototypes` with its marker words omitted; a body is matched with its
// prototype, whose record is returned once the markers of the definition are
// omitted too; `body` is then the index pair of its braces.  Null for a
// prototype and for a definition without one.
const FuncDecl* Parser::parsePrototypeOrBody(const Token& marker, const Token& name, uint32_t start,
                                             std::span<const uint32_t> markers,
                                             std::vector<FuncDecl>& prototypes,
                                             std::unordered_map<std::string_view, uint32_t>& index,
                                             TokenIndexRange& body) {
  const FuncDecl* prototype = nullptr;
  if (currentToken.kind == TokenKind::Semicolon) {
    for (const uint32_t index : markers)
      markOmitted(index);
    // The size before the append is the position the new record will get: with two records stored,
    // the third is indexed as 2. For a repeated name the index keeps the earlier position, though
    // the record is still appended.
    index.try_emplace(name.text, static_cast<uint32_t>(prototypes.size()));
    // The end is one past the semicolon, taken before the layout behind it is skipped.
    prototypes.push_back({name.text, start, lastTokenIndex() + 1});
  } else if (currentToken.kind == TokenKind::LeftBrace) {
    body.first = lastTokenIndex();
    if (!skipBalanced(TokenKind::LeftBrace, TokenKind::RightBrace)) {
      errorThenEndOfFile(marker, kInvalidFunction);
    }
    body.second = lastTokenIndex();
    // Only prototypes read so far can match, so a prototype has to come before its definition.
    prototype = findPrototype(prototypes, index, name.text);
    if (prototype == nullptr)
      errorAt(name, "missing prototype for " + name.text);
  } else {
    errorThenStop(marker, kInvalidFunction);
  }
  // Moves lastTokenIndex(), which the callers then use as the function's end; the closing brace's
  // index had to be saved before this.
  skipLayoutTokens();
  if (prototype != nullptr) {
    for (const uint32_t index : markers)
      markOmitted(index);
  }
  return prototype;
}

// Walks to the opening parenthesis; the token before it is the function's name.
Token Parser::parseFunctionName(const Token& marker) {
  // Starting from the current token covers a parenthesis that comes at once: previous is then the
  // parenthesis itself, not an identifier, and the parse stops.
  Token previous = currentToken;
  while (currentToken.kind != TokenKind::LeftParen && currentToken.kind != TokenKind::EndOfInput) {
    previous = currentToken;
    readSignificantToken();
  }
  if (currentToken.kind == TokenKind::EndOfInput)
    errorThenEndOfFile(marker, kInvalidFunction);
  if (previous.kind != TokenKind::Identifier)
    errorThenStop(marker, kInvalidFunction);
  return previous;
}

// parameterList ::= '(' [ parameter { ',' parameter } ] ')'
void Parser::parseParameterList(std::vector<Parameter*>& parameters) {
  readSignificantToken();
  // parseParameter consumes the comma after its parameter, so each round starts on a new one. An
  // empty list is written `()`; in `(void)` the word is taken as a type and the missing name is an
  // error.
  while (currentToken.kind != TokenKind::RightParen && currentToken.kind != TokenKind::EndOfInput) {
    parameters.push_back(parseParameter());
  }
}

// parameter ::= [ 'const' ] typeWord { typeWord } { '*' } name [ '[' ... ']' ] [ directiveList ]
Parameter* Parser::parseParameter() {
  const Token first = currentToken;
  const bool isConst = currentToken.kind == TokenKind::KeywordConst;
  if (isConst)
    readSignificantToken();
  if (currentToken.kind != TokenKind::Identifier && currentToken.kind != TokenKind::KeywordStruct) {
    errorThenStop(first, kInvalidParameter);
  }
  const uint32_t typeFirst = lastTokenIndex();
  uint32_t typeLast = typeFirst;
  readSignificantToken();

  int pointerLevel = 0;
  std::string name;
  const auto readStarsAndName = [&]() {
    while (currentToken.kind == TokenKind::Star) {
      ++pointerLevel;
      readSignificantToken();
    }
    if (currentToken.kind != TokenKind::Identifier)
      errorThenStop(first, kInvalidParameter);
    name = currentToken.text;
    readSignificantToken();
  };
  if (currentToken.kind == TokenKind::Star) {
    readStarsAndName();
  } else if (currentToken.kind == TokenKind::Identifier) {
    // Of a run of identifiers the last is the name and the others type words.
    uint32_t nameIndex = lastTokenIndex();
    name = currentToken.text;
    readSignificantToken();
    while (currentToken.kind == TokenKind::Identifier) {
      typeLast = nameIndex;
      nameIndex = lastTokenIndex();
      name = currentToken.text;
      readSignificantToken();
    }
    if (currentToken.kind == TokenKind::Star) {
      typeLast = nameIndex;
      readStarsAndName();
    }
  } else {
    errorThenStop(first, kInvalidParameter);
  }

  bool isArray = false;
  if (currentToken.kind == TokenKind::LeftBracket) {
    readSignificantToken();
    while (currentToken.kind != TokenKind::RightBracket) {
      if (currentToken.kind == TokenKind::EndOfInput)
        errorThenEndOfFile(first, kInvalidParameter);
      readSignificantToken();
    }
    isArray = true;
    readSignificantToken();
    if (currentToken.kind == TokenKind::LeftBracket) {
      errorThenStop(first, "two dimensional arrays are not supported");
    }
  }

  std::vector<Directive*>& directives = parameterDirectiveScratch.items;
  if (currentToken.kind == TokenKind::StartDirective)
    parseDirectiveList(directives);
  if (currentToken.kind == TokenKind::Comma) {
    readSignificantToken();
  } else if (currentToken.kind != TokenKind::RightParen) {
    errorThenStop(currentToken, std::string("expected ") + tokenDisplayName(TokenKind::Comma) +
                                    " or " + tokenDisplayName(TokenKind::RightParen));
  }

  std::string typeText;
  writeTokens(tokenAt(typeFirst), tokenAt(typeLast + 1), typeText);
  Parameter* parameter = new Parameter(name, typeText, pointerLevel, isArray, directives);
  parameter->isConst = isConst;
  parameter->line = positionInParse(first).line;
  directives.clear();  // the parameter owns them now
  return parameter;
}

}  // namespace CCodeGenerator
