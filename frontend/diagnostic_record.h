// A problem found in a template or in a task, as every report shows it, and
// the collector that the checks of one run put theirs into: the gcc and JSON
// formats, the generate command and the language server all read these
// records.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace CCodeGenerator {

enum class Severity { kError, kNote, kWarning };

// "error", "note" or "warning".
const char* severityName(Severity severity);

// The file as the caller names it, the place when there is one (a line and
// column of a template, or the JSON path of a task file's member), the
// severity and the text.
struct DiagnosticRecord {
  std::string file;
  bool hasPosition = false;
  int32_t line = 0;
  int32_t column = 0;
  std::string jsonPath;  // "steps[1].links[0].from"; empty for a place in a template
  Severity severity = Severity::kError;
  std::string message;
};

// The records of the checks of one run, in the order they were found.
class DiagnosticCollector {
 public:
  void add(DiagnosticRecord record) {
    hasErrors_ = hasErrors_ || record.severity == Severity::kError;
    records_.push_back(std::move(record));
  }
  // A record at a JSON path of the task file `file`.
  void atPath(Severity severity, const std::string& file, const std::string& path,
              const std::string& message) {
    DiagnosticRecord record;
    record.file = file;
    record.jsonPath = path;
    record.severity = severity;
    record.message = message;
    add(std::move(record));
  }

  const std::vector<DiagnosticRecord>& records() const { return records_; }
  bool hasErrors() const { return hasErrors_; }

 private:
  std::vector<DiagnosticRecord> records_;
  bool hasErrors_ = false;
};

}  // namespace CCodeGenerator
