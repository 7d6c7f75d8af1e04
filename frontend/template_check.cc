#include "frontend/template_check.h"

#include <memory>
#include <utility>

#include "frontend/parser.h"

namespace CCodeGenerator {
namespace {

// A file that cannot be opened fails inside the parser's constructor, before
// any manager outlives it; its report holds only position-less lines after
// the "<file>:" line.
std::vector<Diagnostic> diagnosticsFromReport(const std::string& report) {
  std::vector<Diagnostic> diagnostics;
  const size_t firstBreak = report.find('\n');
  size_t begin = firstBreak == std::string::npos ? report.size() : firstBreak + 1;
  while (begin < report.size()) {
    size_t end = report.find('\n', begin);
    if (end == std::string::npos)
      end = report.size();
    diagnostics.push_back({false, 0, 0, report.substr(begin, end - begin)});
    begin = end + 1;
  }
  return diagnostics;
}

}  // namespace

ParsedTemplate parseTemplateFile(const std::string& path) {
  ParsedTemplate parsed;
  TemplateCheckResult& result = parsed.check;
  std::unique_ptr<Parser> parser;
  try {
    parser = std::make_unique<Parser>(path);
  } catch (const CCodeGenException& error) {
    result.report = error.what();
    result.diagnostics = diagnosticsFromReport(result.report);
    return parsed;
  }
  try {
    parser->parse();
    result.ok = true;
  } catch (const CCodeGenException&) {
    result.diagnostics = parser->errorManager().diagnostics();
    result.stoppedAtErrorLimit = parser->errorManager().stoppedAtErrorLimit();
  }
  if (result.ok)
    result.warnings = lintTemplate(*parser);
  result.report = parser->errorManager().buildReport();
  if (result.ok)
    parsed.parser = std::move(parser);
  return parsed;
}

TemplateCheckResult checkTemplateFile(const std::string& path) {
  return parseTemplateFile(path).check;
}

}  // namespace CCodeGenerator
