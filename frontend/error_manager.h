// Collection of template diagnostics and the one exception that carries them.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace CCodeGenerator {

// One recorded diagnostic.  The records are what the manager keeps; the text
// report is written from them.
struct Diagnostic {
  bool hasPosition = false;
  int32_t line = 0;
  int32_t column = 0;
  std::string message;
};

// The report of a file's diagnostics: "<fileName>:\n" followed by one line
// per diagnostic, "line N, column M: message\n" or "message\n" without a
// position, or by "No errors" when there is none.
std::string diagnosticReport(const std::string& fileName, std::span<const Diagnostic> diagnostics);

// Thrown at the first fatal diagnostic, at the diagnostic that passes the
// error limit, or at the end of a file that had errors.  The report lives in a
// fixed buffer so that throwing never allocates; longer reports are cut.
// Thrown by a manager, it also shares the manager's records, so that whoever
// catches it can read the diagnostics even when the parser that made them is
// gone (a file that cannot be opened fails in the parser's constructor).
class CCodeGenException : public std::exception {
 public:
  static constexpr size_t kBufferSize = 1024;

  explicit CCodeGenException(const std::string& text);
  // The report of the first `count` of `records`, and those records.
  CCodeGenException(const std::string& text, std::shared_ptr<const std::vector<Diagnostic>> records,
                    size_t count);
  ~CCodeGenException() override = default;
  const char* what() const noexcept override { return message_; }

  // The diagnostics recorded when it was thrown; none for an exception made
  // from a text alone.
  std::span<const Diagnostic> diagnostics() const noexcept;

  // What what() gives for a report: its first kBufferSize - 1 bytes, up to
  // the first zero byte.
  static std::string_view carriedText(std::string_view report) noexcept;

 private:
  char message_[kBufferSize];
  std::shared_ptr<const std::vector<Diagnostic>> records_;
  size_t recordCount_ = 0;
};

class CCodeGenErrorManager {
 public:
  static constexpr int32_t kErrorLimit = 10;

  CCodeGenErrorManager();
  virtual ~CCodeGenErrorManager() = default;
  // A copy would share the records.
  CCodeGenErrorManager(const CCodeGenErrorManager&) = delete;
  CCodeGenErrorManager& operator=(const CCodeGenErrorManager&) = delete;

  // Records the diagnostic; throws once more than kErrorLimit were recorded.
  void reportError(int32_t line, int32_t column, const std::string& message);
  // Records the diagnostic and throws.
  [[noreturn]] void reportFatal(int32_t line, int32_t column, const std::string& message);
  [[noreturn]] void reportFatal(const std::string& message);
  // reportFatal for a file that cannot be read at all.
  [[noreturn]] void reportUnreadableFile(const std::string& message);
  void throwIfErrors();

  // The diagnosticReport of the file name and every record.
  const std::string& errorText();
  // The same text, built without touching the manager.
  std::string buildReport() const;
  void setFileName(const std::string& name) { fileName_ = name; }
  const std::string& fileName() const { return fileName_; }
  int32_t errorCount() const { return static_cast<int32_t>(diagnostics_->size()); }
  // True once an error beyond kErrorLimit ended the parse.
  bool stoppedAtErrorLimit() const { return stoppedAtErrorLimit_; }
  // True once reportUnreadableFile was called: nothing of the file was read.
  bool fileUnreadable() const { return fileUnreadable_; }
  const std::vector<Diagnostic>& diagnostics() const { return *diagnostics_; }

 private:
  void record(Diagnostic diagnostic);
  [[noreturn]] void throwReport();

  // Shared with the exceptions thrown, which read the first records of it.
  std::shared_ptr<std::vector<Diagnostic>> diagnostics_;
  std::string report_;
  std::string fileName_;
  int32_t errorLimit_ = kErrorLimit;
  bool stoppedAtErrorLimit_ = false;
  bool fileUnreadable_ = false;
};

}  // namespace CCodeGenerator
