// A template file as the front end read it, which is only ever read from
// then on: the file's text, tokens and lines, its file-level directives and
// its constructs, all owned here.  The front end's parser makes one
// (frontend/parse_template.h); the engine, the checks and the dumps read it.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/code_construct.h"
#include "model/directive.h"
#include "model/function.h"
#include "model/line_table.h"
#include "model/owned_pointers.h"
#include "model/template_function.h"
#include "model/token.h"

namespace CCodeGenerator {

class Parser;

// A macro that a #define line of the file defines: its name, and the index
// range [first, end) of tokens() after the name, to the end of the line.
struct MacroDefinition {
  std::string_view name;
  TokenIndexRange rest;
};

class Template {
 public:
  ~Template();
  Template(const Template&) = delete;
  Template& operator=(const Template&) = delete;

  // The file's path as it was given to the parse.
  const std::string& path() const { return path_; }

  // The first file-level directive of exactly `key`, or null.
  const Directive* directive(std::string_view key) const;
  // Its value text (Directive::valueText), or nothing without the directive.
  std::optional<std::string_view> directiveValue(std::string_view key) const;

  // The first template or utility function of exactly `name`, or null.
  const TemplateFunction* templateFunction(std::string_view name) const;
  const Function* utilityFunction(std::string_view name) const;

  // Each kind in the order of the file.  Preprocessor directives, global
  // variables and typedefs are constructs in exclude mode only.
  std::span<const Directive* const> directives() const { return directives_.items; }
  std::span<const TemplateFunction* const> templateFunctions() const {
    return templateFunctions_.items;
  }
  std::span<const Function* const> utilityFunctions() const { return utilityFunctions_.items; }
  std::span<const PreprocessorDirective* const> defines() const { return defines_.items; }
  std::span<const GlobalVarDecl* const> globalVarDecls() const { return globalVarDecls_.items; }
  std::span<const Typedef* const> typedefs() const { return typedefs_.items; }
  // Every #define line outside the functions, in exclude mode or not, in
  // the order of the file.
  std::span<const MacroDefinition> macros() const { return macros_; }

  // The text the generated source starts with: every prologue piece written
  // as writeTokens writes it, one after the other.
  std::string prologueText() const;

  // The whole file's tokens, EndOfInput the last; the constructs view them.
  std::span<const Token> tokens() const { return tokens_; }
  // The index ranges [first, end) of tokens() that make up the prologue.
  std::span<const TokenIndexRange> prologuePieces() const { return prologuePieces_; }
  // Line and column of a token of the file (not of a directive value).
  TextPosition positionOf(const Token& token) const { return lines_.positionOf(token); }
  // Where the file's lines start, which gives its tokens' positions.
  const LineTable& lineTable() const { return lines_; }
  // The file starts with EXCLUDE_UNREFERENCED_CONSTRUCTS.
  bool inExcludeMode() const { return excludeMode_; }

 private:
  // The parser makes a template empty and fills it in place: the constructs
  // view its tokens and its line table, so it never moves.
  friend class Parser;
  explicit Template(std::string path);

  std::string path_;
  std::unique_ptr<char[]> text_;  // the file's characters, which the tokens view
  LineTable lines_;
  std::vector<Token> tokens_;
  std::vector<TokenIndexRange> prologuePieces_;
  // The unescaped text of every distinct directive value and its tokens,
  // which view it, and the tokens' texts joined; directives view the tokens
  // and the joined text.  A deque never moves what it holds.
  std::deque<std::string> directiveValueTexts_;
  std::deque<std::vector<Token>> directiveValueTokens_;
  std::deque<std::string> directiveValueJoinedTexts_;
  // The text for substitutions of each, which its directives share.
  std::deque<CompiledTokens> directiveValueCompiled_;
  OwnedPointers<Directive> directives_;
  OwnedPointers<TemplateFunction> templateFunctions_;
  OwnedPointers<Function> utilityFunctions_;
  OwnedPointers<PreprocessorDirective> defines_;
  OwnedPointers<GlobalVarDecl> globalVarDecls_;
  OwnedPointers<Typedef> typedefs_;
  std::vector<MacroDefinition> macros_;
  // The first function of each name.
  std::unordered_map<std::string_view, const TemplateFunction*> templateFunctionIndex_;
  std::unordered_map<std::string_view, const Function*> utilityFunctionIndex_;
  bool excludeMode_ = false;
};

}  // namespace CCodeGenerator
