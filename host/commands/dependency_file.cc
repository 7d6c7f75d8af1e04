#include "host/commands/dependency_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "engine/file_replacement.h"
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
  if (!tablePath.empty() && exists(tablePath))
    inputs.push_back(tablePath);
  return inputs;
}

int writeDependencyFile(const std::string& path, const std::vector<std::string>& inputs) {
  const std::string rule = dependencyRule({path}, inputs);
  const int error = CCodeGenerator::replaceFileContents(path, rule);
  if (error != 0)
    return error;
  // An unchanged file was left alone; it is dated now all the same.
  if (::utimensat(AT_FDCWD, path.c_str(), nullptr, 0) != 0)
    return errno;
  return 0;
}

}  // namespace OrvekHost
