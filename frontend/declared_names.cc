#include "frontend/declared_names.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>

#include "frontend/error_manager.h"
#include "frontend/scanner.h"

namespace CCodeGenerator {
namespace {

// How deep headers that include headers are followed.
constexpr int kHeaderDepth = 8;

// What one text declares: its identifiers, its numeric #defines and what it
// includes.
struct TextNames {
  std::unordered_set<std::string>* identifiers = nullptr;
  std::unordered_map<std::string, long long>* numbers = nullptr;  // null: not looked for
  std::vector<std::string> quotedIncludes;
  std::unordered_set<std::string>* systemHeaders = nullptr;
};

// A whole number as C writes it, without its suffix; a sign is allowed.
std::optional<long long> integerValue(std::string_view text) {
  while (!text.empty() &&
         (text.back() == 'u' || text.back() == 'U' || text.back() == 'l' || text.back() == 'L'))
    text.remove_suffix(1);
  const std::string digits(text);
  if (digits.empty())
    return std::nullopt;
  char* end = nullptr;
  const long long value = std::strtoll(digits.c_str(), &end, 0);
  if (end != digits.c_str() + digits.size())
    return std::nullopt;
  return value;
}

// Reads the preprocessor line whose `#` is tokens[hash]: an #include adds
// its header, a #define of a number its value.
void readDirectiveLine(std::span<const Token> tokens, size_t hash, TextNames& out) {
  std::vector<const Token*> line;  // the significant tokens after '#'
  std::vector<bool> spaced;        // whether layout stood before each
  bool layout = false;
  for (size_t t = hash + 1; t < tokens.size(); ++t) {
    const TokenKind kind = tokens[t].kind;
    if (kind == TokenKind::LineBreak || kind == TokenKind::EndOfInput)
      break;
    if (isLayoutToken(kind)) {
      layout = true;
      continue;
    }
    line.push_back(&tokens[t]);
    spaced.push_back(layout);
    layout = false;
  }
  if (line.empty() || line[0]->kind != TokenKind::Identifier)
    return;
  if (line[0]->text == "include" && line.size() >= 2) {
    if (line[1]->kind == TokenKind::StringLiteral && line[1]->text.size() >= 2) {
      out.quotedIncludes.emplace_back(line[1]->text.substr(1, line[1]->text.size() - 2));
    } else if (line[1]->kind == TokenKind::Less && out.systemHeaders != nullptr) {
      std::string name;
      for (size_t t = 2; t < line.size() && line[t]->kind != TokenKind::Greater; ++t)
        name += line[t]->text;
      out.systemHeaders->insert(name);
    }
    return;
  }
  if (line[0]->text != "define" || line.size() < 3 || line[1]->kind != TokenKind::Identifier ||
      out.numbers == nullptr)
    return;
  // `NAME(` without a space is a macro with parameters.
  if (line[2]->kind == TokenKind::LeftParen && !spaced[2])
    return;
  // The value's texts joined: the scanner splits a number such as 0x1Fu
  // into tokens whose texts join to it.
  std::string value;
  for (size_t t = 2; t < line.size(); ++t)
    value += line[t]->text;
  if (value.size() >= 2 && value.front() == '(' && value.back() == ')')
    value = value.substr(1, value.size() - 2);
  if (const std::optional<long long> number = integerValue(value))
    out.numbers->emplace(std::string(line[1]->text), *number);
}

void readTokens(std::span<const Token> tokens, TextNames& out) {
  for (size_t t = 0; t < tokens.size(); ++t) {
    if (tokens[t].kind == TokenKind::Identifier)
      out.identifiers->insert(std::string(tokens[t].text));
    else if (tokens[t].kind == TokenKind::Hash)
      readDirectiveLine(tokens, t, out);
  }
}

// The tokens of a header's text, up to its end or to what the template
// scanner does not take.
std::vector<Token> scanHeader(std::string_view text) {
  CCodeGenErrorManager errors;
  Scanner scanner(errors);
  scanner.setTextView(text);
  std::vector<Token> tokens;
  Token token;
  while (scanner.scanToken(token) && token.kind != TokenKind::EndOfInput)
    tokens.push_back(token);
  return tokens;
}

}  // namespace

DeclaredNames::DeclaredNames(const Template& templateFile) {
  TextNames names;
  names.identifiers = &template_;
  names.numbers = &numbers_;
  names.systemHeaders = &systemHeaders_;
  const std::span<const Token> tokens = templateFile.tokens();
  for (const auto& [first, end] : templateFile.prologuePieces()) {
    if (first < end && end <= tokens.size())
      readTokens(tokens.subspan(first, end - first), names);
  }
  for (const PreprocessorDirective* define : templateFile.defines()) {
    template_.insert(define->name);
    readTokens(define->tokens, names);
  }
  for (const Typedef* type : templateFile.typedefs()) {
    template_.insert(type->name);
    readTokens(type->tokens, names);
  }
  for (const GlobalVarDecl* global : templateFile.globalVarDecls()) {
    template_.insert(global->name);
    readTokens(global->tokens, names);
  }
  const std::filesystem::path folder = std::filesystem::path(templateFile.path()).parent_path();
  readHeaders(folder.string(), names.quotedIncludes, 0);
}

void DeclaredNames::readHeaders(const std::string& folder, const std::vector<std::string>& names,
                                int depth) {
  if (depth >= kHeaderDepth)
    return;
  for (const std::string& name : names) {
    const std::filesystem::path path =
        folder.empty() ? std::filesystem::path(name) : std::filesystem::path(folder) / name;
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    if (!headerPaths_.insert((error ? path : canonical).string()).second)
      continue;
    std::ifstream file(path, std::ios::binary);
    if (!file)
      continue;
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    const std::vector<Token> tokens = scanHeader(text);
    Header& header = headers_.emplace_back();
    header.name = name;
    TextNames found;
    found.identifiers = &header.identifiers;
    found.systemHeaders = &systemHeaders_;
    readTokens(tokens, found);
    readHeaders(path.parent_path().string(), found.quotedIncludes, depth + 1);
  }
}

const std::string* DeclaredNames::headerHolding(std::string_view name) const {
  const std::string key(name);
  for (const Header& header : headers_) {
    if (header.identifiers.contains(key))
      return &header.name;
  }
  return nullptr;
}

std::optional<long long> DeclaredNames::definedNumber(std::string_view name) const {
  const auto found = numbers_.find(std::string(name));
  if (found == numbers_.end())
    return std::nullopt;
  return found->second;
}

}  // namespace CCodeGenerator
