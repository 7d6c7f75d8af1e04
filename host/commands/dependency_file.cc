#include "host/commands/dependency_file.h"

#include <sys/stat.h>

#include "model/lookup_table.h"

namespace OrvekHost {
namespace {

void appendWords(const std::vector<std::string>& paths, std::string& rule) {
  for (const std::string& path : paths) {
    rule += ' ';
    rule += makeEscaped(path);
  }
}

bool exists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

// The folder part of `path`: "." without one, "/" for a file in the root.
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string makeEscaped(std::string_view path) {
  std::string word;
  word.reserve(path.size() + 8);
  size_t backslashes = 0;  // just before the current byte
  for (const char c : path) {
    switch (c) {
      case '\n':
      case '\r':
        throw DependencyFileError("the path '" + std::string(path) +
                                  "' holds a line break, which a dependency file cannot hold");
      case ' ':
      case '\t':
        word.append(backslashes, '\\');
        word += '\\';
        break;
      case '#':
        word += '\\';
        break;
      case '$':
        word += '$';
        break;
      default:
        break;
    }
    backslashes = c == '\\' ? backslashes + 1 : 0;
    word += c;
  }
  if (backslashes > 0) {
    throw DependencyFileError("the path '" + std::string(path) +
                              "' ends in a backslash, which Make and Ninja read differently");
  }
  return word;
}

std::string dependencyRule(const std::vector<std::string>& targets,
                           const std::vector<std::string>& prerequisites) {
  std::string rule;
  appendWords(targets, rule);
  rule.erase(0, 1);  // the space before the first target
  rule += ':';
  appendWords(prerequisites, rule);
  rule += '\n';
  return rule;
}

std::vector<std::string> generationInputs(const std::string& taskPath,
                                          const std::string& templatePath) {
  std::vector<std::string> inputs = {taskPath, templatePath};
  const std::string tablePath = CCodeGenerator::lookupTablePath(templatePath);
  if (!tablePath.empty())
    inputs.push_back(exists(tablePath) ? tablePath : folderOf(tablePath));
  return inputs;
}

}  // namespace OrvekHost
