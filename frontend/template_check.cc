/*
 * Turns one parse of a template into plain data, and that data into report records.
 * parseTemplateFile does the parsing and catches the template exception; checkTemplateFile keeps
 * only its result, and checkRecords flattens such a result into one ordered list.
 */
#include "frontend/template_check.h"

#include <utility>

namespace CCodeGenerator {

ParsedTemplate parseTemplateFile(const std::string& path, TemplateWarnings warnings) {
  ParsedTemplate parsed;
  TemplateCheckResult& result = parsed.check;
  // Declared outside the try so that the handler can tell whether construction succeeded and there
  // is an error manager to ask.
  std::unique_ptr<Parser> parser;
  try {
    // A file that cannot be opened fails here, in the constructor; the
    // exception still carries the records of its manager.
    parser = std::make_unique<Parser>(path);
    parser->parse();
    result.ok = true;
  } catch (const CCodeGenException& error) {
    // The span only views the records, so they are copied before the exception goes away.
    const std::span<const Diagnostic> recorded = error.diagnostics();
    result.diagnostics.assign(recorded.begin(), recorded.end());
    result.stoppedAtErrorLimit = parser && parser->errorManager().stoppedAtErrorLimit();
    return parsed;
  }
  // Reached only after a parse that threw nothing, so errors and warnings never share one result.
  if (warnings == TemplateWarnings::kLookFor)
    result.warnings = lintTemplate(*parser);
  parsed.parser = std::move(parser);
  return parsed;
}

TemplateCheckResult checkTemplateFile(const std::string& path) {
  return parseTemplateFile(path).check;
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
  // The braces fill the fields in the order DiagnosticRecord declares them.
  return {file,     diagnostic.hasPosition, diagnostic.line, diagnostic.column,
          severity, diagnostic.message};
}

std::vector<DiagnosticRecord> checkRecords(const std::string& file,
                                           const TemplateCheckResult& result) {
  std::vector<DiagnosticRecord> records;
  // The extra one is room for the note on the error limit.
  records.reserve(result.diagnostics.size() + result.warnings.size() + 1);
  for (const Diagnostic& diagnostic : result.diagnostics)
    records.push_back(diagnosticRecord(file, diagnostic, Severity::kError));
  // The error that went beyond the limit is recorded too, so with a limit of 10 the note speaks of
  // 11 errors.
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
