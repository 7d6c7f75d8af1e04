#include "engine/generation_inputs.h"

#include <sys/stat.h>

#include <span>
#include <string_view>

#include "model/lookup_table.h"
#include "model/token.h"

namespace CCodeGenerator {
namespace {

bool isSpace(TokenKind kind) {
  return kind == TokenKind::Whitespace || kind == TokenKind::Tab;
}

// The index of the first token from `t` on that is not a space.
size_t skipSpaces(std::span<const Token> tokens, size_t t) {
  while (t < tokens.size() && isSpace(tokens[t].kind))
    ++t;
  return t;
}

// The NAME of each #include "NAME" line, in the order of the file.
std::vector<std::string> quotedIncludes(const Template& templateFile) {
  std::vector<std::string> names;
  const std::span<const Token> tokens = templateFile.tokens();
  for (size_t t = 0; t < tokens.size(); ++t) {
    if (tokens[t].kind != TokenKind::Hash)
      continue;
    const size_t word = skipSpaces(tokens, t + 1);
    if (word >= tokens.size() || tokens[word].kind != TokenKind::Identifier ||
        tokens[word].text != "include")
      continue;
    const size_t name = skipSpaces(tokens, word + 1);
    if (name >= tokens.size() || tokens[name].kind != TokenKind::StringLiteral)
      continue;
    const std::string_view literal = tokens[name].text.view();
    if (literal.size() >= 2)
      names.emplace_back(literal.substr(1, literal.size() - 2));
  }
  return names;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return "";
  return path.substr(0, slash + 1);
}

bool exists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

}  // namespace

std::vector<ProtectedFile> generationInputs(const Template* templateFile,
                                            const std::string& templatePath) {
  std::vector<ProtectedFile> inputs = {
      {templatePath, "the template '" + templatePath + "', which the run reads"}};
  const std::string tablePath = lookupTablePath(templatePath);
  if (!tablePath.empty())
    inputs.push_back(
        {tablePath, "the template's lookup table '" + tablePath + "', which the run reads"});
  if (templateFile == nullptr)
    return inputs;
  for (const std::string& name : quotedIncludes(*templateFile)) {
    const std::string path = !name.empty() && name[0] == '/' ? name : folderOf(templatePath) + name;
    if (exists(path))
      inputs.push_back(
          {path, "the header '" + path + "' that the template includes, which the run reads"});
  }
  return inputs;
}

}  // namespace CCodeGenerator
