#include "frontend/error_manager.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <utility>

namespace CCodeGenerator {

std::string diagnosticReport(const std::string& fileName, std::span<const Diagnostic> diagnostics) {
  std::ostringstream text;
  text << fileName << ":\n";
  if (diagnostics.empty())
    text << "No errors";
  for (const Diagnostic& diagnostic : diagnostics) {
    if (diagnostic.hasPosition)
      text << "line " << diagnostic.line << ", column " << diagnostic.column << ": ";
    text << diagnostic.message << '\n';
  }
  return text.str();
}

CCodeGenException::CCodeGenException(const std::string& text) {
  const std::string_view carried = carriedText(text);
  std::memcpy(message_, carried.data(), carried.size());
  message_[carried.size()] = '\0';
}

CCodeGenException::CCodeGenException(const std::string& text,
                                     std::shared_ptr<const std::vector<Diagnostic>> records,
                                     size_t count)
    : CCodeGenException(text) {
  records_ = std::move(records);
  // The count is fixed here because the manager can still append to the shared vector; the clamp
  // keeps diagnostics() within it.
  recordCount_ = records_ ? std::min(count, records_->size()) : 0;
}

std::span<const Diagnostic> CCodeGenException::diagnostics() const noexcept {
  if (!records_)
    return {};
  // A later record may reallocate the vector, which leaves a span taken earlier dangling.
  return std::span<const Diagnostic>(records_->data(), recordCount_);
}

std::string_view CCodeGenException::carriedText(std::string_view report) noexcept {
  // One byte is left for the terminator: a 2000-byte report keeps 1023.
  const std::string_view cut = report.substr(0, std::min(report.size(), kBufferSize - 1));
  // Without a zero byte find gives npos, and substr keeps the whole cut.
  return cut.substr(0, cut.find('\0'));
}

CCodeGenErrorManager::CCodeGenErrorManager()
    : diagnostics_(std::make_shared<std::vector<Diagnostic>>()) {}

void CCodeGenErrorManager::record(Diagnostic diagnostic) {
  diagnostics_->push_back(std::move(diagnostic));
}

void CCodeGenErrorManager::throwReport() {
  throw CCodeGenException(errorText(), diagnostics_, diagnostics_->size());
}

void CCodeGenErrorManager::reportError(int32_t line, int32_t column, const std::string& message) {
  record({true, line, column, message});
  // With a limit of 10, the eleventh error throws and is itself in the report.
  if (errorCount() > errorLimit_) {
    stoppedAtErrorLimit_ = true;
    throwReport();
  }
}

void CCodeGenErrorManager::reportFatal(int32_t line, int32_t column, const std::string& message) {
  record({true, line, column, message});
  throwReport();
}

void CCodeGenErrorManager::reportFatal(const std::string& message) {
  record({false, 0, 0, message});
  throwReport();
}

void CCodeGenErrorManager::reportUnreadableFile(const std::string& message) {
  fileUnreadable_ = true;
  reportFatal(message);
}

void CCodeGenErrorManager::throwIfErrors() {
  if (errorCount() > 0)
    throwReport();
}

std::string CCodeGenErrorManager::buildReport() const {
  return diagnosticReport(fileName_, *diagnostics_);
}

const std::string& CCodeGenErrorManager::errorText() {
  // Overwrites the text behind any reference returned earlier.
  report_ = buildReport();
  return report_;
}

}  // namespace CCodeGenerator
