#include "frontend/template_check.h"

#include "frontend/parse_template.h"

namespace CCodeGenerator {

namespace {

// The check of what `parse` reads into a template with its errors in `errors`.
template <typename Parse>
CheckedTemplate checkParsed(TemplateWarnings warnings, Parse parse) {
  CheckedTemplate checked;
  CCodeGenErrorManager errors;
  checked.parsed = parse(errors);
  TemplateCheckResult& result = checked.check;
  result.ok = checked.parsed != nullptr;
  if (!result.ok) {
    result.diagnostics = errors.diagnostics();
    result.stoppedAtErrorLimit = errors.stoppedAtErrorLimit();
  } else if (warnings == TemplateWarnings::kLookFor) {
    result.warnings = lintTemplateAlone(*checked.parsed);
  }
  return checked;
}

}  // namespace

CheckedTemplate checkTemplate(const std::string& path, TemplateWarnings warnings) {
  return checkParsed(warnings,
                     [&path](CCodeGenErrorManager& errors) { return parseTemplate(path, errors); });
}

CheckedTemplate checkTemplateText(const std::string& path, std::string_view text,
                                  TemplateWarnings warnings) {
  return checkParsed(warnings, [&path, text](CCodeGenErrorManager& errors) {
    return parseTemplateText(path, text, errors);
  });
}

TemplateCheckResult checkTemplateFile(const std::string& path) {
  return checkTemplate(path).check;
}

void keepUntilExit(std::unique_ptr<const Template> parsed) {
  // A union's member is destroyed only when the union's destructor says so,
  // and this one never does: the templates stay reachable at exit, when the
  // program's own statics are gone.
  union NeverDestroyed {
    NeverDestroyed() : templates() {}
    ~NeverDestroyed() {}
    std::vector<const Template*> templates;
  };
  static NeverDestroyed kept;
  if (parsed != nullptr)
    kept.templates.push_back(parsed.release());
}

DiagnosticRecord diagnosticRecord(const std::string& file, const Diagnostic& diagnostic,
                                  Severity severity) {
  DiagnosticRecord record;
  record.file = file;
  record.hasPosition = diagnostic.hasPosition;
  record.line = diagnostic.line;
  record.column = diagnostic.column;
  record.severity = severity;
  record.message = diagnostic.message;
  return record;
}

std::vector<DiagnosticRecord> checkRecords(const std::string& file,
                                           const TemplateCheckResult& result) {
  std::vector<DiagnosticRecord> records;
  records.reserve(result.diagnostics.size() + result.warnings.size() + 1);
  for (const Diagnostic& diagnostic : result.diagnostics)
    records.push_back(diagnosticRecord(file, diagnostic, Severity::kError));
  if (result.stoppedAtErrorLimit) {
    DiagnosticRecord& note = records.emplace_back();
    note.file = file;
    note.severity = Severity::kNote;
    note.message = "stopped after " + std::to_string(result.diagnostics.size()) +
                   " errors, more than the limit of " +
                   std::to_string(CCodeGenErrorManager::kErrorLimit) +
                   "; fix these and check again";
  }
  for (const TemplateWarning& warning : result.warnings)
    records.push_back(diagnosticRecord(file, warning, Severity::kWarning));
  return records;
}

}  // namespace CCodeGenerator
