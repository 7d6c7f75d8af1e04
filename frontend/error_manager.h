// Collection of template diagnostics and the one exception that carries them.
#pragma once

#include <cstdint>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

namespace CCodeGenerator {

// Thrown at the first fatal diagnostic, at the diagnostic that passes the
// error limit, or at the end of a file that had errors.  The report lives in a
// fixed buffer so that throwing never allocates; longer reports are cut.
class CCodeGenException : public std::exception {
 public:
  static constexpr size_t kBufferSize = 1024;

  explicit CCodeGenException(const std::string& text);
  ~CCodeGenException() override = default;
  const char* what() const noexcept override { return message_; }

 private:
  char message_[kBufferSize];
};

// One recorded diagnostic, kept beside the text report so that tools can
// print it in other formats.
struct Diagnostic {
  bool hasPosition = false;
  int32_t line = 0;
  int32_t column = 0;
  std::string message;
};

class CCodeGenErrorManager {
 public:
  static constexpr int32_t kErrorLimit = 10;

  CCodeGenErrorManager() = default;
  virtual ~CCodeGenErrorManager() = default;

  // Records the diagnostic; throws once more than kErrorLimit were recorded.
  void reportError(int32_t line, int32_t column, const std::string& message);
  // Records the diagnostic and throws.
  [[noreturn]] void reportFatal(int32_t line, int32_t column, const std::string& message);
  [[noreturn]] void reportFatal(const std::string& message);
  void throwIfErrors();

  // "<fileName>:\n" followed by every recorded line, or by "No errors".
  const std::string& errorText();
  // The same text, built without touching the manager.
  std::string buildReport() const;
  void setFileName(const std::string& name) { fileName_ = name; }
  const std::string& fileName() const { return fileName_; }
  int32_t errorCount() const { return errorCount_; }
  // True once an error beyond kErrorLimit ended the parse.
  bool stoppedAtErrorLimit() const { return stoppedAtErrorLimit_; }
  const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }

 private:
  void record(const Diagnostic& diagnostic);
  [[noreturn]] void throwReport();

  std::ostringstream messages_;
  std::string report_;
  std::string fileName_;
  int32_t errorLimit_ = kErrorLimit;
  int32_t errorCount_ = 0;
  bool stoppedAtErrorLimit_ = false;
  std::vector<Diagnostic> diagnostics_;
};

}  // namespace CCodeGenerator
