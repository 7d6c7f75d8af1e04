#include "host/lsp/template_document.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "frontend/error_manager.h"
#include "frontend/scanner.h"
#include "frontend/template_lint.h"
#include "host/lsp/diagnostic_json.h"
#include "host/lsp/directive_help.h"
#include "host/lsp/template_text.h"
#include "model/parameter.h"

namespace OrvekHost {

using CCodeGenerator::Token;
using CCodeGenerator::TokenKind;
using nlohmann::json;

namespace {

// Completion item kinds of the protocol.
constexpr int kVariableItem = 6;
constexpr int kKeywordItem = 14;
constexpr int kConstantItem = 21;
// Symbol kinds.
constexpr int kFunctionSymbol = 12;
constexpr int kVariableSymbol = 13;

bool isIdentifierCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

json markdown(const std::string& text) {
  return {{"kind", "markdown"}, {"value", text}};
}

// The name that each `#define NAME` line of `tokens` defines, with its token.
std::vector<const Token*> defineNames(const std::vector<Token>& tokens) {
  std::vector<const Token*> names;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::Hash)
      continue;
    size_t j = i + 1;
    while (j < tokens.size() &&
           (tokens[j].kind == TokenKind::Whitespace || tokens[j].kind == TokenKind::Tab))
      ++j;
    if (j >= tokens.size() || tokens[j].kind != TokenKind::Identifier || tokens[j].text != "define")
      continue;
    ++j;
    while (j < tokens.size() &&
           (tokens[j].kind == TokenKind::Whitespace || tokens[j].kind == TokenKind::Tab))
      ++j;
    if (j < tokens.size() && tokens[j].kind == TokenKind::Identifier)
      names.push_back(&tokens[j]);
  }
  return names;
}

}  // namespace

TemplateDocument::TemplateDocument(TextDocument document)
    : document_(std::move(document)), lastParsedText_(document_) {
  check();
}

void TemplateDocument::update(std::string text, int64_t version) {
  document_.replace(std::move(text), version);
  check();
}

void TemplateDocument::check() {
  CCodeGenerator::CheckedTemplate checked =
      CCodeGenerator::checkTemplateText(document_.path(), document_.text());
  check_ = std::move(checked.check);
  if (checked.parsed != nullptr) {
    lastParsed_ = std::move(checked.parsed);
    lastParsedText_ = document_;
  }
  // The tokens of the current text, for the places of the requests; a
  // lexical error ends them.
  CCodeGenerator::CCodeGenErrorManager errors;
  CCodeGenerator::Scanner scanner(errors);
  scanner.setTextView(document_.text());
  tokens_.clear();
  const bool complete = scanner.scanAll(tokens_);
  scannedEnd_ = tokens_.empty() ? 0 : offsetOf(tokens_.back()) + tokens_.back().text.size();
  if (complete)
    scannedEnd_ = document_.text().size();
}

size_t TemplateDocument::offsetOf(const Token& token) const {
  return static_cast<size_t>(token.text.data() - document_.text().data());
}

size_t TemplateDocument::tokenAt(size_t offset) const {
  // The last token that starts at or before the offset; it holds the offset
  // unless the offset is the end of the text, right after it.
  const auto after = std::partition_point(tokens_.begin(), tokens_.end(),
                                          [&](const Token& t) { return offsetOf(t) <= offset; });
  if (after == tokens_.begin())
    return tokens_.size();
  const size_t index = static_cast<size_t>(after - tokens_.begin()) - 1;
  const Token& token = tokens_[index];
  return offsetOf(token) + token.text.size() >= offset ? index : tokens_.size();
}

const CCodeGenerator::TemplateFunction* TemplateDocument::enclosingFunction(size_t index) const {
  if (lastParsed_ == nullptr)
    return nullptr;
  int parens = 0;
  int braces = 0;
  bool inDirectives = false;
  std::string_view lastName;
  std::string_view current;
  for (size_t i = 0; i <= index && i < tokens_.size(); ++i) {
    const TokenKind kind = tokens_[i].kind;
    if (kind == TokenKind::StartDirective || kind == TokenKind::EndDirective) {
      inDirectives = kind == TokenKind::StartDirective;
      continue;
    }
    if (inDirectives)
      continue;
    switch (kind) {
      case TokenKind::Identifier:
        if (parens == 0 && braces == 0)
          lastName = tokens_[i].text.view();
        break;
      case TokenKind::LeftParen:
        if (parens == 0 && braces == 0)
          current = lastName;
        ++parens;
        break;
      case TokenKind::RightParen:
        parens = std::max(0, parens - 1);
        break;
      case TokenKind::LeftBrace:
        ++braces;
        break;
      case TokenKind::RightBrace:
        braces = std::max(0, braces - 1);
        if (braces == 0 && parens == 0)
          current = {};
        break;
      case TokenKind::Semicolon:
        if (braces == 0 && parens == 0)
          current = {};
        break;
      default:
        break;
    }
  }
  if (current.empty() || (parens == 0 && braces == 0))
    return nullptr;
  return lastParsed_->templateFunction(current);
}

json TemplateDocument::diagnostics() const {
  json list = json::array();
  for (const CCodeGenerator::DiagnosticRecord& record :
       CCodeGenerator::checkRecords(document_.path(), check_)) {
    size_t start = 0;
    size_t end = 0;
    if (record.hasPosition) {
      start = document_.offsetOfLineColumn(record.line, record.column);
      const std::string& text = document_.text();
      end = start;
      while (end < text.size() && isIdentifierCharacter(text[end]))
        ++end;
      if (end == start && end < text.size() && text[end] != '\n')
        ++end;
    }
    list.push_back(diagnosticJson(record, document_.range(start, end)));
  }
  return list;
}

json TemplateDocument::completion(size_t offset) const {
  json items = json::array();
  // The tokens that start before the cursor, the last of which may hold it.
  const auto after = std::partition_point(tokens_.begin(), tokens_.end(),
                                          [&](const Token& t) { return offsetOf(t) < offset; });
  const size_t before = static_cast<size_t>(after - tokens_.begin());
  if (before == 0)
    return items;
  // The token being typed: one that holds the cursor, or an identifier that
  // ends at it.
  const Token* cursorToken = &tokens_[before - 1];
  const size_t cursorTokenEnd = offsetOf(*cursorToken) + cursorToken->text.size();
  if (cursorTokenEnd < offset ||
      (cursorTokenEnd == offset && cursorToken->kind != TokenKind::Identifier))
    cursorToken = nullptr;
  // Inside a directive list: its start comes before the cursor with no end
  // in between (a token that holds the cursor is not its end).
  size_t start = before;
  for (size_t i = before; i-- > 0;) {
    if (tokens_[i].kind == TokenKind::EndDirective && &tokens_[i] != cursorToken)
      return items;
    if (tokens_[i].kind == TokenKind::StartDirective) {
      start = i;
      break;
    }
  }
  if (start == before)
    return items;
  // The significant tokens of the list before the one being typed.
  std::vector<const Token*> significant;
  for (size_t i = start; i < before; ++i) {
    if (!CCodeGenerator::isLayoutToken(tokens_[i].kind) && &tokens_[i] != cursorToken)
      significant.push_back(&tokens_[i]);
  }
  const bool inString = cursorToken != nullptr && cursorToken->kind == TokenKind::StringLiteral &&
                        offset > offsetOf(*cursorToken);
  // An unterminated string stops the scan: the cursor stands in it.
  const bool inOpenString = offset > scannedEnd_ && !significant.empty() &&
                            (significant.back()->kind == TokenKind::Assign ||
                             significant.back()->kind == TokenKind::StringLiteral);
  const bool afterAssign = !inString && !inOpenString && !significant.empty() &&
                           significant.back()->kind == TokenKind::Assign;
  const std::string& text = document_.text();
  if (inString || inOpenString || afterAssign) {
    // The value of the key before the '=' and the strings before this one.
    size_t k = significant.size();
    while (k > 0 && significant[k - 1]->kind == TokenKind::StringLiteral)
      --k;
    if (k < 2 || significant[k - 1]->kind != TokenKind::Assign ||
        significant[k - 2]->kind != TokenKind::Identifier)
      return items;
    const std::string_view key = significant[k - 2]->text.view();
    if (key != CCodeGenerator::DirectiveKey::kArraySize &&
        key != CCodeGenerator::DirectiveKey::kSizeParam)
      return items;
    size_t wordStart = offset;
    while (wordStart > 0 && isIdentifierCharacter(text[wordStart - 1]))
      --wordStart;
    const json range = document_.range(wordStart, offset);
    const auto add = [&](const std::string& name, int kind, const std::string& detail) {
      const std::string newText = afterAssign ? "\"" + name + "\"" : name;
      items.push_back({{"label", name},
                       {"kind", kind},
                       {"detail", detail},
                       {"textEdit", {{"range", range}, {"newText", newText}}}});
    };
    if (const CCodeGenerator::TemplateFunction* function = enclosingFunction(start)) {
      for (const CCodeGenerator::Parameter* parameter : function->parameters) {
        std::string declaration;
        parameter->appendDeclarationAsInTemplate(parameter->name, {}, declaration);
        add(parameter->name, kVariableItem, declaration);
      }
    }
    if (key == CCodeGenerator::DirectiveKey::kArraySize) {
      for (const Token* name : defineNames(tokens_))
        add(std::string(name->text.view()), kConstantItem, "#define");
    }
    return items;
  }
  // A key: after the list's start or a comma.
  if (significant.empty() || (significant.back()->kind != TokenKind::StartDirective &&
                              significant.back()->kind != TokenKind::Comma))
    return items;
  if (cursorToken != nullptr && cursorToken->kind != TokenKind::Identifier &&
      !CCodeGenerator::isLayoutToken(cursorToken->kind))
    return items;
  int parens = 0;
  bool inDirectives = false;
  for (size_t i = 0; i < start; ++i) {
    const TokenKind kind = tokens_[i].kind;
    if (kind == TokenKind::StartDirective || kind == TokenKind::EndDirective)
      inDirectives = kind == TokenKind::StartDirective;
    else if (!inDirectives)
      parens += kind == TokenKind::LeftParen ? 1 : kind == TokenKind::RightParen ? -1 : 0;
  }
  const size_t wordStart = cursorToken != nullptr && cursorToken->kind == TokenKind::Identifier
                               ? offsetOf(*cursorToken)
                               : offset;
  const json range = document_.range(wordStart, offset);
  const std::vector<std::string>& keys = parens > 0 ? CCodeGenerator::parameterDirectiveKeys()
                                                    : CCodeGenerator::fileLevelDirectiveKeys();
  for (const std::string& key : keys) {
    json item = {{"label", key},
                 {"kind", kKeywordItem},
                 {"detail", parens > 0 ? "parameter directive" : "file-level directive"},
                 {"textEdit", {{"range", range}, {"newText", key}}}};
    if (const DirectiveHelp* help = directiveHelp(key))
      item["documentation"] = markdown(help->markdown);
    items.push_back(std::move(item));
  }
  return items;
}

json TemplateDocument::hover(size_t offset) const {
  const size_t index = tokenAt(offset);
  if (index == tokens_.size())
    return nullptr;
  const Token& token = tokens_[index];
  const size_t tokenStart = offsetOf(token);
  const std::string& text = document_.text();
  // The word under the cursor: an identifier, or a name in a directive value.
  size_t wordStart = offset;
  size_t wordEnd = offset;
  if (token.kind == TokenKind::Identifier) {
    wordStart = tokenStart;
    wordEnd = tokenStart + token.text.size();
  } else if (token.kind == TokenKind::StringLiteral) {
    while (wordStart > tokenStart + 1 && isIdentifierCharacter(text[wordStart - 1]))
      --wordStart;
    while (wordEnd < tokenStart + token.text.size() - 1 && isIdentifierCharacter(text[wordEnd]))
      ++wordEnd;
  }
  if (wordStart == wordEnd)
    return nullptr;
  const std::string word = text.substr(wordStart, wordEnd - wordStart);
  const json range = document_.range(wordStart, wordEnd);

  // A key of a directive list: after the list's start or a comma.
  if (token.kind == TokenKind::Identifier) {
    size_t i = index;
    while (i > 0 && CCodeGenerator::isLayoutToken(tokens_[i - 1].kind))
      --i;
    if (i > 0 && (tokens_[i - 1].kind == TokenKind::StartDirective ||
                  tokens_[i - 1].kind == TokenKind::Comma)) {
      bool inList = false;
      for (size_t j = i; j-- > 0;) {
        if (tokens_[j].kind == TokenKind::EndDirective)
          break;
        if (tokens_[j].kind == TokenKind::StartDirective) {
          inList = true;
          break;
        }
      }
      if (inList) {
        const DirectiveHelp* help = directiveHelp(word);
        return help == nullptr ? json(nullptr)
                               : json{{"contents", markdown(help->markdown)}, {"range", range}};
      }
    }
  }
  if (lastParsed_ == nullptr)
    return nullptr;
  if (const CCodeGenerator::TemplateFunction* function = enclosingFunction(index)) {
    const CCodeGenerator::Parameter* parameter = nullptr;
    if (function->findParameter(word, parameter))
      return {{"contents", markdown(parameterMarkdown(*function, *parameter))}, {"range", range}};
  }
  if (const CCodeGenerator::TemplateFunction* function = lastParsed_->templateFunction(word))
    return {{"contents", markdown(functionMarkdown(*function))}, {"range", range}};
  if (const CCodeGenerator::Function* function = lastParsed_->utilityFunction(word)) {
    return {{"contents",
             markdown("```c\n" + functionHeaderText(*function) + "\n```\n\nA utility function.")},
            {"range", range}};
  }
  return nullptr;
}

json TemplateDocument::definition(size_t offset) const {
  json locations = json::array();
  const size_t index = tokenAt(offset);
  if (index == tokens_.size())
    return locations;
  const Token& token = tokens_[index];
  const size_t tokenStart = offsetOf(token);
  const std::string& text = document_.text();
  std::string word;
  if (token.kind == TokenKind::Identifier) {
    word = std::string(token.text.view());
  } else if (token.kind == TokenKind::StringLiteral) {
    size_t wordStart = offset;
    size_t wordEnd = offset;
    while (wordStart > tokenStart + 1 && isIdentifierCharacter(text[wordStart - 1]))
      --wordStart;
    while (wordEnd < tokenStart + token.text.size() - 1 && isIdentifierCharacter(text[wordEnd]))
      ++wordEnd;
    word = text.substr(wordStart, wordEnd - wordStart);
  }
  if (word.empty())
    return locations;
  // A place of the last parsed template, in the text it was parsed from.
  const auto parsedLocation = [this](const Token* name) {
    const CCodeGenerator::TextPosition position = lastParsed_->positionOf(*name);
    const size_t start = lastParsedText_.offsetOfLineColumn(position.line, position.column);
    return json{{"uri", document_.uri()},
                {"range", lastParsedText_.range(start, start + name->text.size())}};
  };
  if (lastParsed_ != nullptr) {
    const CCodeGenerator::TemplateFunction* function = enclosingFunction(index);
    const CCodeGenerator::Parameter* parameter = nullptr;
    if (function != nullptr && function->findParameter(word, parameter)) {
      if (const Token* name = parameterNameToken(*function, *parameter))
        locations.push_back(parsedLocation(name));
      return locations;
    }
    const CCodeGenerator::Function* named = lastParsed_->templateFunction(word);
    if (named == nullptr)
      named = lastParsed_->utilityFunction(word);
    if (named != nullptr) {
      if (const Token* name = functionNameToken(*named))
        locations.push_back(parsedLocation(name));
      return locations;
    }
  }
  for (const Token* name : defineNames(tokens_)) {
    if (name->text == word) {
      const size_t start = offsetOf(*name);
      locations.push_back(
          {{"uri", document_.uri()}, {"range", document_.range(start, start + name->text.size())}});
      break;
    }
  }
  return locations;
}

json TemplateDocument::symbols() const {
  json list = json::array();
  if (lastParsed_ == nullptr)
    return list;
  const auto rangeOf = [this](const Token& first, const Token& last) {
    const CCodeGenerator::TextPosition from = lastParsed_->positionOf(first);
    const CCodeGenerator::TextPosition to = lastParsed_->positionOf(last);
    return lastParsedText_.range(
        lastParsedText_.offsetOfLineColumn(from.line, from.column),
        lastParsedText_.offsetOfLineColumn(to.line, to.column) + last.text.size());
  };
  const auto symbol = [&](const CCodeGenerator::Function& function, const std::string& detail) {
    const CCodeGenerator::TokenSpan tokens = function.definitionTokens;
    const Token* name = functionNameToken(function);
    json entry = {{"name", function.getName()},
                  {"detail", detail},
                  {"kind", kFunctionSymbol},
                  {"range", rangeOf(tokens.front(), tokens.back())},
                  {"selectionRange", rangeOf(*name, *name)},
                  {"children", json::array()}};
    return entry;
  };
  for (const CCodeGenerator::TemplateFunction* function : lastParsed_->templateFunctions()) {
    if (function->definitionTokens.empty() || functionNameToken(*function) == nullptr)
      continue;
    json entry = symbol(*function, function->isInline() ? "inline template" : "template");
    for (const CCodeGenerator::Parameter* parameter : function->parameters) {
      const Token* name = parameterNameToken(*function, *parameter);
      if (name == nullptr)
        continue;
      std::string declaration;
      parameter->appendDeclarationAsInTemplate(parameter->name, {}, declaration);
      entry["children"].push_back({{"name", parameter->name},
                                   {"detail", declaration},
                                   {"kind", kVariableSymbol},
                                   {"range", rangeOf(*name, *name)},
                                   {"selectionRange", rangeOf(*name, *name)}});
    }
    list.push_back(std::move(entry));
  }
  for (const CCodeGenerator::Function* function : lastParsed_->utilityFunctions()) {
    if (function->definitionTokens.empty() || functionNameToken(*function) == nullptr)
      continue;
    list.push_back(symbol(*function, "utility"));
  }
  return list;
}

}  // namespace OrvekHost
