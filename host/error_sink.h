// The error sink that the program hands a code generator: each report
// becomes "orvek-codegen: error: MESSAGE" followed by the cause of the
// failure in plain words.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/com.h"
#include "plugin/hbw_interfaces.h"

namespace OrvekHost {

// UTF-16 as UTF-8; unpaired surrogates become U+FFFD.  Null gives "".
std::string toUtf8(const char16_t* text);
std::string toUtf8(const std::u16string& text);

class ErrorSink final : public IhbwErrorSink {
 public:
  // The lines printed under a report's message, for the status the report
  // carries; empty for none.  The host's options object knows them, since
  // the engine tells it the cause before the generator reports.
  using CauseLines = std::function<std::string(HRESULT status)>;

  // What one ReportError call received, copied, since the record and its
  // message are freed once the call returns.
  struct Report {
    GUID source{};
    HRESULT status = S_OK;
    uint32_t size = 0;
    uint32_t kind = 0;
    bool hasMessage = false;
    std::string message;  // UTF-8
  };

  // A new sink printing to `out`, whose first reference `holder` takes.
  static ErrorSink* create(std::ostream& out, CauseLines causeLines, ComPtr<IhbwErrorSink>& holder);

  const std::vector<Report>& reports() const { return reports_; }

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;

  HRESULT ReportError(const GUID* source, HRESULT status, ErrorReport* report) override;

 private:
  ErrorSink(std::ostream& out, CauseLines causeLines);
  ~ErrorSink() = default;

  std::atomic<uint32_t> references_{0};
  std::ostream& out_;
  const CauseLines causeLines_;
  std::vector<Report> reports_;
};

}  // namespace OrvekHost
