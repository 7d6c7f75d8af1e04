#include "frontend/error_manager.h"

#include <algorithm>
#include <cstring>

namespace CCodeGenerator {

CCodeGenException::CCodeGenException(const std::string& text) {
  const size_t length = std::min(text.size(), kBufferSize - 1);
  std::memcpy(message_, text.data(), length);
  message_[length] = '\0';
}

void CCodeGenErrorManager::record(const Diagnostic& diagnostic) {
  if (diagnostic.hasPosition) {
    messages_ << "line " << diagnostic.line << ", column " << diagnostic.column << ": ";
  }
  messages_ << diagnostic.message << '\n';
  messages_.flush();
  diagnostics_.push_back(diagnostic);
  ++errorCount_;
}

void CCodeGenErrorManager::throwReport() {
  throw CCodeGenException(errorText());
}

void CCodeGenErrorManager::reportError(int32_t line, int32_t column, const std::string& message) {
  record({true, line, column, message});
  if (errorCount_ > errorLimit_) {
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

void CCodeGenErrorManager::throwIfErrors() {
  if (errorCount_ > 0)
    throwReport();
}

std::string CCodeGenErrorManager::buildReport() const {
  return fileName_ + ":\n" + (errorCount_ != 0 ? messages_.str() : std::string("No errors"));
}

const std::string& CCodeGenErrorManager::errorText() {
  report_ = buildReport();
  return report_;
}

}  // namespace CCodeGenerator
