#include "host/commands/dependency_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "engine/file_replacement.h"
#include "model/lookup_table.h"

namespace OrvekHost {
namespace {

void appendWords(const std::vector<std::string>& paths, RulePart part, std::string& rule) {
  for (const std::string& path : paths) {
    rule += ' ';
    rule += makeEscaped(path, part);
  }
}

// What Make and Ninja both read as itself in a path: letters, digits, the
// bytes of UTF-8 characters, a backslash (not before what it would escape)
// and this punctuation.
bool isLiteralInRules(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("+,-./_~()@!{}]\\").find(c) != std::string_view::npos;
}

bool exists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

}  // namespace

std::string makeEscaped(std::string_view path, RulePart part) {
  const auto refuse = [&path](const std::string& what) {
    throw DependencyFileError("the path '" + std::string(path) + "' " + what);
  };
  std::string word;
  word.reserve(path.size() + 8);
  size_t backslashes = 0;  // just before the current byte
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool escapedBy = backslashes > 0;
    switch (c) {
      case '\n':
      case '\r':
        refuse("holds a line break, which a dependency file cannot hold");
        break;
      case ' ':
        word.append(backslashes, '\\');
        word += '\\';
        break;
      case '#':
      case ':':
      case '$':
      case '%':
        if (escapedBy) {
          refuse(std::string("holds a backslash before '") + c +
                 "', which Make and Ninja read differently");
        }
        if (c == '$')
          word += '$';
        else if (c != '%' || part == RulePart::kTarget)
          word += '\\';
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          refuse(c == '\t' ? "holds a tab, which Ninja cannot read back"
                           : "holds a control character, which a dependency file cannot hold");
        } else if (byte < 0x80 && !isLiteralInRules(c)) {
          refuse(std::string("holds '") + c + "', which Make and Ninja read differently");
        }
        break;
    }
    backslashes = c == '\\' ? backslashes + 1 : 0;
    word += c;
  }
  if (backslashes > 0) {
    refuse("ends in a backslash, which Make and Ninja read differently");
  }
  return word;
}

std::string notDependencyFileReason(std::string_view head) {
  const size_t lineEnd = head.find('\n');
  const bool oneRule =
      lineEnd != std::string_view::npos && lineEnd + 1 == head.size() && head.find(':') < lineEnd;
  if (head.empty() || oneRule)
    return "";
  return "it exists and is not a dependency file as this program writes it (one rule on one "
         "line), so it is left as it was";
}

std::string dependencyRule(const std::vector<std::string>& targets,
                           const std::vector<std::string>& prerequisites) {
  std::string rule;
  appendWords(targets, RulePart::kTarget, rule);
  rule.erase(0, 1);  // the space before the first target
  rule += ':';
  appendWords(prerequisites, RulePart::kPrerequisite, rule);
  rule += '\n';
  return rule;
}

std::vector<std::string> generationInputs(const std::string& taskPath,
                                          const std::string& templatePath) {
  std::vector<std::string> inputs = {taskPath, templatePath};
  const std::string tablePath = CCodeGenerator::lookupTablePath(templatePath);
  if (!tablePath.empty() && exists(tablePath))
    inputs.push_back(tablePath);
  return inputs;
}

int writeDependencyFile(const std::string& path, const std::vector<std::string>& inputs) {
  CCodeGenerator::ReplacementPolicy anyFile;
  anyFile.replaceLinkedFiles = true;
  const std::optional<CCodeGenerator::ReplacementFailure> failure =
      writeDependencyRule(path, dependencyRule({path}, inputs), anyFile);
  return failure ? failure->error : 0;
}

std::optional<CCodeGenerator::ReplacementFailure> writeDependencyRule(
    const std::string& path, const std::string& rule,
    const CCodeGenerator::ReplacementPolicy& policy) {
  if (std::optional<CCodeGenerator::ReplacementFailure> failure =
          CCodeGenerator::replaceFiles({{path, rule}}, policy))
    return failure;
  // An unchanged file was left alone; it is dated now all the same.
  if (::utimensat(AT_FDCWD, path.c_str(), nullptr, 0) != 0)
    return CCodeGenerator::ReplacementFailure{0, errno, std::strerror(errno)};
  return std::nullopt;
}

}  // namespace OrvekHost
