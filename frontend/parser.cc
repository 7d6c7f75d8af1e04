// The parser object, its top-level loop, the prologue, directive lists and
// preprocessor lines.
#include "frontend/parser.h"

#include <algorithm>
#include <cctype>

#include "platform/text/hex.h"

namespace CCodeGenerator {
namespace {

bool isBlank(TokenKind kind) {
  return kind == TokenKind::Whitespace || kind == TokenKind::Tab || kind == TokenKind::LineBreak;
}

bool isComment(TokenKind kind) {
  return kind == TokenKind::Comment || kind == TokenKind::CStyleComment ||
         kind == TokenKind::DeveloperComment;
}

// Resolves the escapes of a joined directive value.  Two backslashes give
// one; \n, \t and \xHH give a line feed, a tab and the byte HH; a backslash
// before any other character is dropped.  A \x without two hexadecimal digits
// after it gives a plain x, like any other unknown escape.
// Lookup-table values resolve theirs by other rules: \r too, and a backslash
// that ends the text stays.
void unescapeDirectiveValue(const std::string& text, std::string& out) {
  out.clear();
  bool escaped = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\\':
        if (escaped)
          out.push_back('\\');
        escaped = !escaped;
        continue;
      case 'n':
        out.push_back(escaped ? '\n' : 'n');
        break;
      case 't':
        out.push_back(escaped ? '\t' : 't');
        break;
      case 'x':
        if (char byte = 0; escaped && readHexByte(text, i + 1, byte)) {
          out.push_back(byte);
          i += 2;
        } else {
          out.push_back('x');
        }
        break;
      default:
        out.push_back(c);
        break;
    }
    escaped = false;
  }
}

}  // namespace

Parser::Parser(const std::string& fileName, CCodeGenErrorManager& errors)
    : errors(errors),
      scanner(errors),
      valueScanner(valueErrors),
      result_(new Template(fileName)),
      tokens(result_->tokens_) {
  scanner.openFile(fileName);
}

Parser::Parser(const std::string& fileName, std::string_view text, CCodeGenErrorManager& errors)
    : errors(errors),
      scanner(errors),
      valueScanner(valueErrors),
      result_(new Template(fileName)),
      tokens(result_->tokens_) {
  scanner.openText(fileName, text);
}

Parser::~Parser() = default;

// ---------------------------------------------------------------------------
// Token reading

// Scans the whole file before the parse: first counting the tokens, so that
// the token vector is allocated once at its final size and never moves.  A
// lexical error ends the tokens; the parse reports it when it gets there, so
// that the diagnostics keep their order.
void Parser::scanFile() {
  if (!scanner.scanAll(tokens)) {
    scanFailed_ = true;
    scanError_ = scanner.lastError();
  }
  // The template keeps the text the tokens view, and its lines.
  ScannedText scanned = scanner.releaseText();
  result_->text_ = std::move(scanned.text);
  result_->lines_ = std::move(scanned.lines);
}

void Parser::readPastTheScannedTokens() {
  if (scanFailed_)
    errors.reportFatal(scanError_.line, scanError_.column, scanError_.message);
  // Past the end the scanner gives EndOfInput for ever; it is the token
  // already read.
}

// The loops below walk the token vector themselves rather than through
// readToken: a template's bodies are most of its tokens.  Each leaves
// currentToken and nextToken_ as readToken would.
void Parser::readSignificantToken() {
  while (nextToken_ < tokens.size()) {
    const Token& token = tokens[nextToken_++];
    if (!isLayoutToken(token.kind)) {
      currentToken = token;
      return;
    }
  }
  readPastTheScannedTokens();
}

void Parser::skipLayoutTokens() {
  do {
    readToken();
  } while (isBlank(currentToken.kind));
}

bool Parser::skipBalanced(TokenKind open, TokenKind close) {
  int depth = 1;
  while (nextToken_ < tokens.size()) {
    const Token& token = tokens[nextToken_++];
    if (token.kind == TokenKind::EndOfInput) {
      currentToken = token;
      return false;
    }
    if (token.kind == open) {
      ++depth;
    } else if (token.kind == close && --depth == 0) {
      currentToken = token;
      return true;
    }
  }
  readPastTheScannedTokens();
  return false;
}

// ---------------------------------------------------------------------------
// Diagnostics

void Parser::errorAt(const Token& token, const std::string& message) {
  const TextPosition position = positionInParse(token);
  // A problem found again on the way out of the same construct (a
  // preprocessor line that is both misplaced and never ends, say) is one
  // problem: it is reported once.
  const std::vector<Diagnostic>& recorded = errors.diagnostics();
  if (!recorded.empty() && recorded.back().hasPosition && recorded.back().line == position.line &&
      recorded.back().column == position.column && recorded.back().message == message) {
    return;
  }
  errors.reportError(position.line, position.column, message);
}

void Parser::fatalAt(const Token& token, const std::string& message) {
  const TextPosition position = positionInParse(token);
  errors.reportFatal(position.line, position.column, message);
}

void Parser::unableToContinue() {
  errors.reportFatal("unable to continue");
}

void Parser::errorThenStop(const Token& token, const std::string& message) {
  errorAt(token, message);
  unableToContinue();
}

void Parser::errorThenEndOfFile(const Token& token, const std::string& message) {
  errorAt(token, message);
  fatalAt(currentToken, "unexpected end of file");
}

// ---------------------------------------------------------------------------
// File structure

// file ::= { construct | directiveList | preprocessorLine | prologueToken }
std::unique_ptr<const Template> Parser::parse() {
  scanFile();
  readSignificantToken();
  uint32_t prevEnd = 0;
  while (currentToken.kind != TokenKind::EndOfInput) {
    switch (currentToken.kind) {
      case TokenKind::Identifier:
      case TokenKind::KeywordStatic:
      case TokenKind::KeywordExtern:
      case TokenKind::KeywordStruct:
      case TokenKind::KeywordEnum:
      case TokenKind::KeywordConst:
        if (result_->excludeMode_ && conditionalDepth_ == 0) {
          parseConstruct(prevEnd, &Parser::parseGlobalVarDecl);
        } else {
          readSignificantToken();
        }
        break;
      case TokenKind::KeywordTypedef:
        if (result_->excludeMode_ && conditionalDepth_ == 0) {
          parseConstruct(prevEnd, &Parser::parseTypedef);
        } else {
          readSignificantToken();
        }
        break;
      case TokenKind::KeywordTemplate:
        parseConstruct(prevEnd, &Parser::parseTemplateFunction);
        break;
      case TokenKind::KeywordUtility:
        parseConstruct(prevEnd, &Parser::parseUtilityFunction);
        break;
      case TokenKind::Hash:
        parsePreprocessorLine(prevEnd);
        break;
      case TokenKind::StartDirective:
        parseTopLevelDirectiveList(prevEnd);
        break;
      default:
        readSignificantToken();
        break;
    }
  }
  errors.throwIfErrors();
  return std::move(result_);
}

void Parser::parseConstruct(uint32_t& prevEnd, void (Parser::*parseFunction)(uint32_t)) {
  const uint32_t start = constructStart(prevEnd);
  addProloguePiece(prevEnd, start);
  (this->*parseFunction)(start);
  prevEnd = lastTokenIndex();
}

// The comments directly above a construct belong to it; the blanks right after
// the previous significant text stay in the prologue.
uint32_t Parser::constructStart(uint32_t prevEnd) const {
  const uint32_t current = lastTokenIndex();
  if (prevEnd == current)
    return current;
  uint32_t e = current - 1;
  while (e > prevEnd && (isComment(tokens[e].kind) || isBlank(tokens[e].kind)))
    --e;
  uint32_t s = e == prevEnd ? e : e + 1;
  while (s < current && isBlank(tokens[s].kind))
    ++s;
  return s;
}

void Parser::addProloguePiece(uint32_t& prevEnd, uint32_t start) {
  result_->prologuePieces_.emplace_back(prevEnd, start);
  prevEnd = start;
}

// ---------------------------------------------------------------------------
// Directive lists

// topLevelDirectiveList ::= directiveList   (EXCLUDE_UNREFERENCED_CONSTRUCTS only as the first
// token)
void Parser::parseTopLevelDirectiveList(uint32_t& prevEnd) {
  const uint32_t index = lastTokenIndex();
  addProloguePiece(prevEnd, index);
  parseDirectiveList(result_->directives_.items);
  prevEnd = lastTokenIndex();
  if (!result_->excludeMode_ &&
      result_->directive(DirectiveKey::kExcludeUnreferencedConstructs) != nullptr) {
    if (index != 0) {
      errorThenStop(tokens[index],
                    "a directive list containing the 'exclude unreferenced constructs' directive "
                    "must be the first token in the file");
    }
    result_->excludeMode_ = true;
  }
}

// directiveList ::= '/*[[' [ entry { ',' entry } ] [ ',' ] ']]*/'
// entry ::= key [ '=' stringLiteral { stringLiteral } ]
void Parser::parseDirectiveList(std::vector<Directive*>& list) {
  readSignificantToken();
  while (currentToken.kind != TokenKind::EndOfInput &&
         currentToken.kind != TokenKind::EndDirective) {
    if (currentToken.kind != TokenKind::Identifier) {
      errorThenStop(currentToken, "expected a key specifier");
    }
    const Token key = currentToken;
    readSignificantToken();
    DirectiveValue value;
    if (currentToken.kind == TokenKind::Assign) {
      readSignificantToken();
      value = parseDirectiveValue();
    }
    // A key without a value (OUT) has nothing to compile: every such
    // directive shares one empty text.
    static const CompiledTokens kNoValue;
    list.push_back(new Directive(key.text, value.tokens, value.text,
                                 value.compiled != nullptr ? *value.compiled : kNoValue));
    const TextPosition keyPosition = positionInParse(key);
    list.back()->keyLine = keyPosition.line;
    list.back()->keyColumn = keyPosition.column;
    if (currentToken.kind == TokenKind::Comma) {
      readSignificantToken();
      continue;
    }
    if (currentToken.kind == TokenKind::EndDirective)
      break;
    errorThenStop(currentToken, std::string("expected ") + tokenDisplayName(TokenKind::Comma) +
                                    " or " + tokenDisplayName(TokenKind::EndDirective));
  }
  if (currentToken.kind == TokenKind::EndOfInput)
    fatalAt(currentToken, "unexpected end of file");
  skipLayoutTokens();
}

// value ::= stringLiteral { stringLiteral }, joined, unescaped and scanned anew.
Parser::DirectiveValue Parser::parseDirectiveValue() {
  if (currentToken.kind != TokenKind::StringLiteral) {
    errorThenStop(currentToken,
                  std::string("expected ") + tokenDisplayName(TokenKind::StringLiteral));
  }
  const Token first = currentToken;
  joinedValue.clear();
  while (currentToken.kind == TokenKind::StringLiteral) {
    joinedValue += currentToken.text.substr(1, currentToken.text.size() - 2);
    readSignificantToken();
  }
  std::string& value = unescapedValue;
  unescapeDirectiveValue(joinedValue, value);
  if (const size_t nul = value.find('\0'); nul != std::string::npos) {
    // An escape made it (the scanner refuses a raw one): the value would be
    // cut there.  Reported at the value; the text before it is kept.
    errorAt(first, "a NUL byte in a directive value");
    value.resize(nul);
  }
  if (const auto known = directiveValues.find(value); known != directiveValues.end())
    return known->second;

  // The template keeps the text, which the value's tokens view.
  const std::string& text = result_->directiveValueTexts_.emplace_back(value);
  valueScanner.setTextView(text);
  std::vector<Token>& valueTokens = result_->directiveValueTokens_.emplace_back();
  std::string& joined = result_->directiveValueJoinedTexts_.emplace_back();
  Token token;
  while (true) {
    if (!valueScanner.scanToken(token))
      errorThenStop(currentToken, "Invalid directive value");
    if (token.kind == TokenKind::EndOfInput)
      break;
    valueTokens.push_back(token);
    joined += token.text;
  }
  valueTokens.shrink_to_fit();
  const CompiledTokens& compiled = result_->directiveValueCompiled_.emplace_back(valueTokens);
  return directiveValues.emplace(text, DirectiveValue{valueTokens, joined, &compiled})
      .first->second;
}

// ---------------------------------------------------------------------------
// Preprocessor lines

// preprocessorLine ::= '#' { token } lineBreak   (a '\' before the line break continues it)
// In exclude mode a #define line is a construct of its own, except inside a
// conditional group, which stays in the prologue whole: its #define lines
// stand where the group decides about them.
void Parser::parsePreprocessorLine(uint32_t& prevEnd) {
  const Token hash = currentToken;
  if (positionInParse(hash).column != 1)
    errorAt(hash, "Invalid preprocessor directive");
  notePreprocessorLine(lastTokenIndex());
  if (!result_->excludeMode_ || conditionalDepth_ > 0) {
    skipPreprocessorLine(hash);
    return;
  }
  const uint32_t start = constructStart(prevEnd);
  addProloguePiece(prevEnd, start);
  if (parsePreprocessorDirective(start))
    prevEnd = lastTokenIndex();
}

// define ::= '#' 'define' identifier { token } lineBreak
bool Parser::parsePreprocessorDirective(uint32_t start) {
  const Token hash = currentToken;
  readSignificantToken();
  if (currentToken.text != "define") {
    skipPreprocessorLine(hash);
    return false;
  }
  readSignificantToken();
  if (currentToken.kind != TokenKind::Identifier) {
    errorThenStop(hash, "Invalid preprocessor directive");
  }
  const std::string name = currentToken.text;
  skipPreprocessorLine(hash);
  skipLayoutTokens();
  result_->defines_.items.push_back(
      new PreprocessorDirective(name, tokenAt(start), tokenAt(lastTokenIndex()), &lines()));
  return true;
}

void Parser::notePreprocessorLine(uint32_t hash) {
  // The tokens after `#`, read from the vector without moving the parse.
  uint32_t t = hash + 1;
  const auto significant = [&]() -> const Token* {
    while (t < tokens.size() &&
           (tokens[t].kind == TokenKind::Whitespace || tokens[t].kind == TokenKind::Tab))
      ++t;
    return t < tokens.size() ? &tokens[t] : nullptr;
  };
  const Token* directive = significant();
  if (directive == nullptr || directive->kind == TokenKind::LineBreak)
    return;
  const std::string_view name = directive->text.view();
  if (name == "if" || name == "ifdef" || name == "ifndef") {
    ++conditionalDepth_;
  } else if (name == "endif" && conditionalDepth_ > 0) {
    --conditionalDepth_;
  } else if (name == "define") {
    ++t;
    const Token* macro = significant();
    if (macro != nullptr && macro->kind == TokenKind::Identifier) {
      uint32_t end = t + 1;
      while (end < tokens.size() && tokens[end].kind != TokenKind::EndOfInput &&
             (tokens[end].kind != TokenKind::LineBreak ||
              tokens[end - 1].kind == TokenKind::LineContinuation))
        ++end;
      result_->macros_.push_back({macro->text.view(), {t + 1, end}});
    }
  }
}

void Parser::skipPreprocessorLine(const Token& hash) {
  TokenKind previous = currentToken.kind;
  while (true) {
    readToken();
    if (currentToken.kind == TokenKind::EndOfInput) {
      errorThenEndOfFile(hash, "Invalid preprocessor directive");
    }
    if (currentToken.kind == TokenKind::LineBreak && previous != TokenKind::LineContinuation) {
      return;
    }
    previous = currentToken.kind;
  }
}

}  // namespace CCodeGenerator
