// Parses one template file and returns its diagnostics and warnings as
// records, for tools that print them in formats of their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frontend/error_manager.h"
#include "frontend/parser.h"
#include "frontend/template_lint.h"

namespace CCodeGenerator {

struct TemplateCheckResult {
  bool ok = false;  // the file parsed without any diagnostic
  std::vector<Diagnostic> diagnostics;
  std::string report;  // the full text report, not cut
  // The parse ended at the first error beyond the error limit, so the rest
  // of the file was not looked at.
  bool stoppedAtErrorLimit = false;
  // For a file that parsed: what looks wrong in it all the same.
  std::vector<TemplateWarning> warnings;
};

// One parse of a template file: what a check reports, and for a file that
// parsed the parser itself, for tools that go on to read what it found.
struct ParsedTemplate {
  TemplateCheckResult check;
  std::unique_ptr<Parser> parser;  // null unless check.ok
};

ParsedTemplate parseTemplateFile(const std::string& path);

TemplateCheckResult checkTemplateFile(const std::string& path);

}  // namespace CCodeGenerator
