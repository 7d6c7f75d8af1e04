#include "frontend/template_check.h"

#include "frontend/parse_template.h"

namespace CCodeGenerator {

CheckedTemplate checkTemplate(const std::string& path, TemplateWarnings warnings) {
  CheckedTemplate checked;
  CCodeGenErrorManager errors;
  checked.parsed = parseTemplate(path, errors);
  TemplateCheckResult& result = checked.check;
  result.ok = checked.parsed != nullptr;
  if (!result.ok) {
    result.diagnostics = errors.diagnostics();
    result.stoppedAtErrorLimit = errors.stoppedAtErrorLimit();
  } else if (warnings == TemplateWarnings::kLookFor) {
    result.warnings = lintTemplate(*checked.parsed);
  }
  return checked;
}

TemplateCheckResult checkTemplateFile(const std::string& path) {
  return checkTemplate(path).check;
}

const char* severityName(Severity severity) {
  switch (severity) {
    case Severity::kError:
      return "error";
    case Severity::kNote:
      return "note";
    case Severity::kWarning:
      return "warning";
  }
  return "error";
}

DiagnosticRecord diagnosticRecord(const std::string& file, const Diagnostic& diagnostic,
                                  Severity severity) {
  return {file,     diagnostic.hasPosition, diagnostic.line, diagnostic.column,
          severity, diagnostic.message};
}

std::vector<DiagnosticRecord> checkRecords(const std::string& file,
                                           const TemplateCheckResult& result) {
  std::vector<DiagnosticRecord> records;
  records.reserve(result.diagnostics.size() + result.warnings.size() + 1);
  for (const Diagnostic& diagnostic : result.diagnostics)
    records.push_back(diagnosticRecord(file, diagnostic, Severity::kError));
  if (result.stoppedAtErrorLimit) {
    records.push_back({file, false, 0, 0, Severity::kNote,
                       "stopped after " + std::to_string(result.diagnostics.size()) +
                           " errors, more than the limit of " +
                           std::to_string(CCodeGenErrorManager::kErrorLimit) +
                           "; fix these and check again"});
  }
  for (const TemplateWarning& warning : result.warnings)
    records.push_back(diagnosticRecord(file, warning, Severity::kWarning));
  return records;
}

}  // namespace CCodeGenerator
