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

#include "frontend/error_manager.h"
#include "frontend/parse_template.h"
#include "model/template.h"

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

// Parses `text` as a template file: its template, or its report.
class TemplateFromText {
 public:
  explicit TemplateFromText(const std::string& text) : file_(text) {
    CCodeGenErrorManager errors;
    template_ = parseTemplate(file_.path(), errors);
    report_ = template_ ? errors.buildReport()
                        : std::string(CCodeGenException::carriedText(errors.buildReport()));
    if (report_.compare(0, file_.path().size() + 1, file_.path() + ":") == 0)
      report_.replace(0, file_.path().size(), kReportFileName);
  }

  bool ok() const { return template_ != nullptr; }
  // The whole report as the exception of the parse carried it, or
  // "t.c:\nNo errors".
  const std::string& report() const { return report_; }
  // The template of a text without errors.
  const Template& file() const {
    if (!template_)
      throw std::logic_error("the text has errors and no template: " + report_);
    return *template_;
  }

 private:
  TemporaryFile file_;
  std::unique_ptr<const Template> template_;
  std::string report_;
};

inline std::string parseReport(const std::string& text) {
  return TemplateFromText(text).report();
}

}  // namespace CCodeGenerator::testing
