#include "host/lsp/template_text.h"

#include "model/parameter.h"

namespace OrvekHost {

using CCodeGenerator::Token;
using CCodeGenerator::TokenKind;

namespace {

// The index in the definition of the parenthesis that opens the parameter
// list: the first one after the name.
size_t parameterListStart(const CCodeGenerator::Function& function) {
  const CCodeGenerator::TokenSpan tokens = function.definitionTokens;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == TokenKind::LeftParen)
      return i;
  }
  return tokens.size();
}

}  // namespace

std::string functionHeaderText(const CCodeGenerator::Function& function) {
  std::string text;
  int depth = 0;
  for (const Token& token : function.definitionTokens) {
    if (token.kind == TokenKind::LeftBrace && depth == 0)
      break;
    depth += token.kind == TokenKind::LeftParen ? 1 : token.kind == TokenKind::RightParen ? -1 : 0;
    text += token.text.view();
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t'))
    text.pop_back();
  return text;
}

std::string functionMarkdown(const CCodeGenerator::TemplateFunction& function) {
  return "```c\n" + functionHeaderText(function) + "\n```\n\n" +
         (function.isInline() ? "An inline template: its body is copied into the generated "
                                "function."
                              : "A template function: each step of it is a call.");
}

std::string parameterMarkdown(const CCodeGenerator::TemplateFunction& function,
                              const CCodeGenerator::Parameter& parameter) {
  std::string declaration;
  parameter.appendDeclarationAsInTemplate(parameter.name, {}, declaration);
  std::string directives;
  for (const CCodeGenerator::Directive* directive : parameter.directives) {
    directives += directives.empty() ? "" : ", ";
    directives += directive->key;
    if (!directive->valueTokens.empty() || !directive->valueText().empty())
      directives += " = \"" + std::string(directive->valueText()) + "\"";
  }
  return "```c\n" + declaration + (directives.empty() ? "" : " /*[[ " + directives + " ]]*/") +
         "\n```\n\nA parameter of `" + function.getName() + "`" +
         (parameter.isOutput() ? ", an output." : ".");
}

const Token* functionNameToken(const CCodeGenerator::Function& function) {
  const CCodeGenerator::TokenSpan tokens = function.definitionTokens;
  const size_t open = parameterListStart(function);
  for (size_t i = open; i-- > 0;) {
    if (tokens[i].kind == TokenKind::Identifier && tokens[i].text == function.getName())
      return &tokens[i];
  }
  return nullptr;
}

const Token* parameterNameToken(const CCodeGenerator::TemplateFunction& function,
                                const CCodeGenerator::Parameter& parameter) {
  const CCodeGenerator::TokenSpan tokens = function.definitionTokens;
  int depth = 0;
  bool inDirectives = false;
  for (size_t i = parameterListStart(function); i < tokens.size(); ++i) {
    const TokenKind kind = tokens[i].kind;
    if (kind == TokenKind::StartDirective || kind == TokenKind::EndDirective) {
      inDirectives = kind == TokenKind::StartDirective;
      continue;
    }
    depth += kind == TokenKind::LeftParen ? 1 : kind == TokenKind::RightParen ? -1 : 0;
    if (depth == 0)
      break;
    if (depth == 1 && !inDirectives && kind == TokenKind::Identifier &&
        tokens[i].text == parameter.name)
      return &tokens[i];
  }
  return nullptr;
}

}  // namespace OrvekHost
