// Parses one template file and returns its diagnostics as records, for tools
// that print them in formats of their own.
#pragma once

#include <string>
#include <vector>

#include "frontend/error_manager.h"

namespace CCodeGenerator {

struct TemplateCheckResult {
  bool ok = false;  // the file parsed without any diagnostic
  std::vector<Diagnostic> diagnostics;
  std::string report;  // the full text report, not cut
};

TemplateCheckResult checkTemplateFile(const std::string& path);

}  // namespace CCodeGenerator
