// The error sink that the program hands a code generator: each report
// becomes "orvek-codegen: error: CAUSE", the cause of the failure in plain
// words, followed by "orvek-codegen: note: the code generator reported:
// MESSAGE", except for the generator's fixed message of a failure without a
// known kind, which the cause replaces; without a cause the generator's
// message is the error line.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/com.h"
#include "platform/com_object.h"
#include "plugin/hbw_interfaces.h"

namespace OrvekHost {

// What a failure status says in plain words, for failures without a cause.
std::string describeFailureStatus(HRESULT status);

// The lines of a failure: "orvek-codegen: error: " with the first line of
// `cause`, its further lines as they are, then "orvek-codegen: note: " with
// `note` unless it is empty.  Without a cause `note` is the error line.
// Each line ends in a line feed.
std::string failureLines(const std::string& cause, const std::string& note);

class ErrorSink : public CVxComObjectRoot, public IhbwErrorSink {
 public:
  // The sink has no identifier of its own: a generator calls it through the
  // pointer it is given and never asks it for an interface.
  using PrimaryInterface = IhbwErrorSink;
  static constexpr std::array<GUID, 0> kInterfaceIds{};

  // The cause of the failure that a report tells of, for the status the
  // report carries; empty when none is known.  The host's options object
  // knows it, since the engine tells it the cause before the generator
  // reports.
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

  HRESULT ReportError(const GUID* source, HRESULT status, ErrorReport* report) override;

 protected:
  ErrorSink(std::ostream& out, CauseLines causeLines);

 private:
  std::ostream& out_;
  const CauseLines causeLines_;
  std::vector<Report> reports_;
};

}  // namespace OrvekHost
