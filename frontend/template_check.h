// Parses one template file once and keeps what the parse found as records:
// the errors, whether the parse stopped at the error limit, and the warnings
// of a file that parsed.  Every report of a check, in any format, is written
// from these records.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/diagnostic_record.h"
#include "frontend/error_manager.h"
#include "frontend/template_lint.h"
#include "model/template.h"

namespace CCodeGenerator {

struct TemplateCheckResult {
  bool ok = false;  // the file parsed without any diagnostic
  // The errors in the order recorded; the text report is written from them.
  std::vector<Diagnostic> diagnostics;
  // The parse ended at the first error beyond the error limit, so the rest
  // of the file was not looked at.
  bool stoppedAtErrorLimit = false;
  // For a file that parsed: what looks wrong in it all the same.
  std::vector<TemplateWarning> warnings;
};

// The check of a template file, which parseTemplate reads once: what the
// check reports, and for a file that parsed its template, for tools that go
// on to read it.
struct CheckedTemplate {
  TemplateCheckResult check;
  std::unique_ptr<const Template> parsed;  // null unless check.ok
};

// Whether a parse that succeeds also looks for warnings.
enum class TemplateWarnings { kLookFor, kSkip };

// A template error is kept in the result; any other exception (an
// allocation failure) leaves the function.
CheckedTemplate checkTemplate(const std::string& path,
                              TemplateWarnings warnings = TemplateWarnings::kLookFor);

// The same check of `text`, read as the file at `path` would be.
CheckedTemplate checkTemplateText(const std::string& path, std::string_view text,
                                  TemplateWarnings warnings = TemplateWarnings::kLookFor);

// checkTemplate's result alone.
TemplateCheckResult checkTemplateFile(const std::string& path);

// Keeps `parsed` until the process ends, never destroyed: a command that is
// done once it has read its template spares the teardown of every construct
// (a tenth of a check's work), and the memory stays reachable.
void keepUntilExit(std::unique_ptr<const Template> parsed);

DiagnosticRecord diagnosticRecord(const std::string& file, const Diagnostic& diagnostic,
                                  Severity severity);

// Every record of a check in the order tools print them: each error, then,
// when the parse stopped at the error limit, a note that says so, "stopped
// after N errors, more than the limit of 10; fix these and check again"; or,
// for a template that parsed, each warning.
std::vector<DiagnosticRecord> checkRecords(const std::string& file,
                                           const TemplateCheckResult& result);

}  // namespace CCodeGenerator
