// Parses one template file into directives and code constructs, and owns them.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frontend/error_manager.h"
#include "frontend/owned_pointers.h"
#include "frontend/scanner.h"
#include "model/code_construct.h"
#include "model/directive.h"
#include "model/func_decl.h"
#include "model/function.h"
#include "model/template_function.h"
#include "model/token.h"

namespace CCodeGenerator {

class Parser {
 public:
  // Opens the file; a missing or unreadable file throws CCodeGenException.
  explicit Parser(const std::string& fileName);
  virtual ~Parser();
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // Returns only if the file had no diagnostic; otherwise throws.
  void parse();

  bool findDirective(const std::string& name, Directive*& out) const;
  bool findTemplateFunction(const std::string& name, const TemplateFunction*& out) const;
  bool findFunction(const std::string& name, const Function*& out) const;
  const std::string& prologueText();

  bool getFirstDirective(Directive*& out);
  bool getNextDirective(Directive*& out);
  bool getFirstUtilityFunction(Function*& out);
  bool getNextUtilityFunction(Function*& out);
  bool getFirstTemplateFunction(TemplateFunction*& out);
  bool getNextTemplateFunction(TemplateFunction*& out);
  bool getFirstPreprocessorDirective(PreprocessorDirective*& out);
  bool getNextPreprocessorDirective(PreprocessorDirective*& out);
  bool getFirstGlobalVarDecl(GlobalVarDecl*& out);
  bool getNextGlobalVarDecl(GlobalVarDecl*& out);
  bool getFirstTypedef(Typedef*& out);
  bool getNextTypedef(Typedef*& out);

  // Read access for tools.  The tokens are the whole file's, scanned before
  // the parse starts and never moved after it: the constructs view them.
  // EndOfInput is the last, unless the file has a lexical error.
  const std::vector<Token>& allTokens() const { return tokens; }
  const std::vector<std::pair<uint32_t, uint32_t>>& pieces() const { return prologuePieces; }
  const CCodeGenErrorManager& errorManager() const { return errors; }
  // Line and column of a token of the file (not of a directive value).
  TextPosition positionOf(const Token& token) const { return scanner.positionOf(token); }
  bool inExcludeMode() const { return excludeMode; }

 private:
  // An owned list with the cursor of the getFirst / getNext pairs.
  template <typename T>
  struct CursorList : OwnedPointers<T> {
    size_t cursor = 0;
    bool first(T*& out) {
      if (this->items.empty())
        return false;
      cursor = 0;
      out = this->items[0];
      return true;
    }
    // After the last element the cursor goes back to the first.
    bool next(T*& out) {
      if (cursor + 1 < this->items.size()) {
        out = this->items[++cursor];
        return true;
      }
      cursor = 0;
      return false;
    }
  };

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
  const LineTable& lines() const { return scanner.lines(); }

  TextPosition positionInParse(const Token& token) {
    return scanner.lines().positionOf(token.text.data(), lineHint);
  }

  // Diagnostics at a token's position.
  void errorAt(const Token& token, const std::string& message);
  [[noreturn]] void fatalAt(const Token& token, const std::string& message);
  [[noreturn]] void unableToContinue();
  [[noreturn]] void errorThenStop(const Token& token, const std::string& message);
  [[noreturn]] void errorThenEndOfFile(const Token& token, const std::string& message);

  // File structure, directive lists and preprocessor lines.
  void parseConstruct(uint32_t& prevEnd, void (Parser::*parseFunction)(uint32_t));
  // Index of the first significant token after `index`, or `close`.
  uint32_t nextSignificant(uint32_t index, uint32_t close) const;
  void parseTopLevelDirectiveList(uint32_t& prevEnd);
  void parseDirectiveList(std::vector<Directive*>& list);
  // A directive's value: its tokens and their texts joined.
  struct DirectiveValue {
    TokenSpan tokens;
    std::string_view text;
  };
  DirectiveValue parseDirectiveValue();
  void parsePreprocessorLine(uint32_t& prevEnd);
  bool parsePreprocessorDirective(uint32_t start);
  void skipPreprocessorLine(const Token& hash);

  // Typedefs and global declarations (exclude mode only).
  void parseGlobalVarDecl(uint32_t start);
  void parseTypedef(uint32_t start);
  std::string parseDeclarationHead(const Token& first, bool isTypedef);
  std::string parsePlainHead(const Token& first, bool isTypedef);
  std::string parseTaggedHead(const Token& first, bool isTypedef);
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

  CCodeGenErrorManager errors;
  Scanner scanner;
  // Directive values are scanned by a scanner of their own, whose errors
  // never reach the file's report.
  CCodeGenErrorManager valueErrors;
  Scanner valueScanner;
  // The unescaped text of every distinct directive value and its tokens,
  // which view it, and the tokens' texts joined; directives view the tokens
  // and the joined text.  Templates repeat few values many times ("64",
  // "count"), so each is kept and scanned once.  A deque never moves what it
  // holds.
  std::deque<std::string> directiveValueTexts;
  std::deque<std::vector<Token>> directiveValueTokens;
  std::deque<std::string> directiveValueJoinedTexts;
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
  // The first prototype, template function and utility function of each name.
  std::unordered_map<std::string_view, uint32_t> utilityPrototypeIndex;
  std::unordered_map<std::string_view, uint32_t> templatePrototypeIndex;
  std::unordered_map<std::string_view, TemplateFunction*> templateFunctionIndex;
  std::unordered_map<std::string_view, Function*> utilityFunctionIndex;
  std::string prologueCache;
  std::vector<std::pair<uint32_t, uint32_t>> prologuePieces;
  std::vector<Token> tokens;
  CursorList<Directive> directives;
  std::vector<FuncDecl> utilityPrototypes;
  std::vector<FuncDecl> templatePrototypes;
  CursorList<Function> utilityFunctions;
  CursorList<TemplateFunction> templateFunctions;
  CursorList<PreprocessorDirective> preprocessorDirectives;
  CursorList<GlobalVarDecl> globalVarDecls;
  CursorList<Typedef> typedefs;
  bool excludeMode = false;
};

}  // namespace CCodeGenerator
