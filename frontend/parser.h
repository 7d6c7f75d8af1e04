// The machinery that reads one template file into a Template: its
// directives and code constructs.  Everyone else makes one through
// parseTemplate (frontend/parse_template.h).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frontend/error_manager.h"
#include "frontend/scanner.h"
#include "model/code_construct.h"
#include "model/directive.h"
#include "model/func_decl.h"
#include "model/function.h"
#include "model/owned_pointers.h"
#include "model/template.h"
#include "model/template_function.h"
#include "model/token.h"

namespace CCodeGenerator {

class Parser {
 public:
  // Opens the file, whose diagnostics go to `errors`; a missing or
  // unreadable file throws CCodeGenException.
  Parser(const std::string& fileName, CCodeGenErrorManager& errors);
  // Reads `text` as the file `fileName` would be read.
  Parser(const std::string& fileName, std::string_view text, CCodeGenErrorManager& errors);
  virtual ~Parser();
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // The file's template; returns only if the file had no diagnostic,
  // otherwise throws.  Called once.
  std::unique_ptr<const Template> parse();

 private:
  // Token reading shared by all parse functions.
  void scanFile();
  void readToken() {
    if (nextToken_ < tokens.size()) {
      currentToken = tokens[nextToken_++];
      return;
    }
    readPastTheScannedTokens();
  }
  void readPastTheScannedTokens();
  void readSignificantToken();
  void skipLayoutTokens();
  bool skipBalanced(TokenKind open, TokenKind close);
  uint32_t lastTokenIndex() const { return nextToken_ - 1; }
  void markOmitted(uint32_t index) { tokens[index].omitFromOutput = true; }
  uint32_t constructStart(uint32_t prevEnd) const;
  void addProloguePiece(uint32_t& prevEnd, uint32_t start);
  TokenIterator tokenAt(uint32_t index) const { return tokens.begin() + index; }
  // Where the file's lines start, for the constructs' positions.
  const LineTable& lines() const { return result_->lines_; }

  TextPosition positionInParse(const Token& token) {
    return lines().positionOf(token.text.data(), lineHint);
  }

  // Diagnostics at a token's position.
  void errorAt(const Token& token, const std::string& message);
  // An ARRAY_SIZE among a parameter's directives that can size no array
  // (arraySizeProblem) is an error at its key.
  void checkArraySizes(const std::string& parameterName, const std::vector<Directive*>& directives);
  [[noreturn]] void fatalAt(const Token& token, const std::string& message);
  [[noreturn]] void unableToContinue();
  [[noreturn]] void errorThenStop(const Token& token, const std::string& message);
  [[noreturn]] void errorThenEndOfFile(const Token& token, const std::string& message);

  // File structure, directive lists and preprocessor lines.
  void parseConstruct(uint32_t& prevEnd, void (Parser::*parseFunction)(uint32_t));
  void parseTopLevelDirectiveList(uint32_t& prevEnd);
  void parseDirectiveList(std::vector<Directive*>& list);
  // A directive's value: its tokens and their texts joined.
  struct DirectiveValue {
    TokenSpan tokens;
    std::string_view text;
    const CompiledTokens* compiled = nullptr;  // null for a directive without a value
  };
  DirectiveValue parseDirectiveValue();
  void parsePreprocessorLine(uint32_t& prevEnd);
  bool parsePreprocessorDirective(uint32_t start);
  void skipPreprocessorLine(const Token& hash);
  // Notes the macro that the preprocessor line at `hash` defines, if it is a
  // #define, and follows the depth of #if groups.
  void notePreprocessorLine(uint32_t hash);

  // Typedefs and global declarations (exclude mode only).
  void parseGlobalVarDecl(uint32_t start);
  void parseTypedef(uint32_t start);
  std::string parseDeclarationHead(const Token& first, bool isTypedef);
  std::string parsePlainHead(const Token& first, bool isTypedef);
  std::string parseTaggedHead(const Token& first, bool isTypedef);
  // The names an enumeration's body [open, close] defines.
  std::vector<std::string> enumerationConstants(uint32_t open, uint32_t close) const;
  void parseDeclarationTail(const Token& first, bool isTypedef);

  // Functions, parameters and inline bodies.
  void parseTemplateFunction(uint32_t start);
  void parseUtilityFunction(uint32_t start);
  Token parseFunctionName(const Token& marker);
  const FuncDecl* parsePrototypeOrBody(const Token& marker, const Token& name, uint32_t start,
                                       std::span<const uint32_t> markers,
                                       std::vector<FuncDecl>& prototypes,
                                       std::unordered_map<std::string_view, uint32_t>& index,
                                       TokenIndexRange& body);
  void parseParameterList(std::vector<Parameter*>& parameters);
  Parameter* parseParameter();
  void analyseInlineBody(uint32_t openIndex, uint32_t closeIndex,
                         std::vector<LocalVarDecl*>& localVarDecls,
                         std::vector<TokenIndexRange>& localVarDeclRanges,
                         TokenIndexRange& inlineCodeRange);

  CCodeGenErrorManager& errors;
  Scanner scanner;
  // Directive values are scanned by a scanner of their own, whose errors
  // never reach the file's report.
  CCodeGenErrorManager valueErrors;
  Scanner valueScanner;
  // What the parse builds, handed over when it succeeds, and its tokens,
  // which every parse function reads: the whole file's, scanned before the
  // parse starts and never moved after it.
  std::unique_ptr<Template> result_;
  std::vector<Token>& tokens;
  // Each distinct directive value, kept in result_ and scanned once:
  // templates repeat few values many times ("64", "count").
  std::unordered_map<std::string_view, DirectiveValue> directiveValues;
  // The parameters of the function being read and the directives of the
  // parameter being read, kept for their capacity: what they hold is handed
  // on to its owner, or deleted, before the next function or parameter; after
  // a failed parse the parser deletes what is left.
  OwnedPointers<Parameter> parameterScratch;
  OwnedPointers<Directive> parameterDirectiveScratch;
  // Scratch text of the directive value being read, kept for its capacity.
  std::string joinedValue;
  std::string unescapedValue;
  // The line of the last position the parse looked up, where its next
  // look-up starts: the parse asks in the order of the text.
  uint32_t lineHint = 0;
  Token currentToken;
  uint32_t nextToken_ = 0;  // index in `tokens` of the token readToken reads next
  // The lexical error that ends the file's tokens, raised when the parse
  // reaches it.
  bool scanFailed_ = false;
  ScanError scanError_;
  // How deep the parse is in #if, #ifdef and #ifndef groups: in exclude
  // mode what such a group holds stays in the prologue, whole.
  uint32_t conditionalDepth_ = 0;
  // The constants of the enumeration that the declaration being read defines.
  std::vector<std::string> enumConstants_;
  // The first prototype of each name.
  std::unordered_map<std::string_view, uint32_t> utilityPrototypeIndex;
  std::unordered_map<std::string_view, uint32_t> templatePrototypeIndex;
  std::vector<FuncDecl> utilityPrototypes;
  std::vector<FuncDecl> templatePrototypes;
};

}  // namespace CCodeGenerator
