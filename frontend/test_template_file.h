// Template files for front-end tests: a text written to a temporary file that
// is removed again, and the parse of such a file with its report.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "frontend/parser.h"

namespace CCodeGenerator::testing {

// Writes `text` byte for byte to a new file of its own in the temporary
// folder; the destructor removes the file.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& text) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orvek_template_XXXXXX").string();
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0)
      throw std::runtime_error("cannot create a temporary file from " + pattern);
    ::close(descriptor);
    path_ = pattern;
    std::ofstream(path_, std::ios::binary) << text;
  }
  ~TemporaryFile() { std::remove(path_.c_str()); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Reports name the file by its path; tests show it as this short name.
inline constexpr const char* kReportFileName = "t.c";

// Parses `text` as a template file.  The parser stays available after a
// failed parse, so tests can look at what it had built.
class ParsedTemplate {
 public:
  explicit ParsedTemplate(const std::string& text) : file_(text) {
    try {
      parser_ = std::make_unique<Parser>(file_.path());
      parser_->parse();
      ok_ = true;
      report_ = parser_->errorManager().buildReport();
    } catch (const CCodeGenException& error) {
      report_ = error.what();
    }
    if (report_.compare(0, file_.path().size() + 1, file_.path() + ":") == 0)
      report_.replace(0, file_.path().size(), kReportFileName);
  }

  bool ok() const { return ok_; }
  // The whole report as the exception carried it, or "t.c:\nNo errors".
  const std::string& report() const { return report_; }
  Parser& parser() { return *parser_; }

 private:
  TemporaryFile file_;
  std::unique_ptr<Parser> parser_;
  bool ok_ = false;
  std::string report_;
};

inline std::string parseReport(const std::string& text) {
  return ParsedTemplate(text).report();
}

}  // namespace CCodeGenerator::testing
