#include "host/module/error_sink.h"

#include <cstddef>
#include <cstdio>
#include <utility>

#include "platform/text/unicode.h"
#include "plugin/code_generator.h"

namespace OrvekHost {

using CCodeGenerator::toUtf8;

namespace {

// A record too short to hold the message field has none we may read.
constexpr size_t kSizeWithMessage = offsetof(ErrorReport, message) + sizeof(BSTR);

}  // namespace

std::string describeFailureStatus(HRESULT status) {
  if (status == E_OUTOFMEMORY)
    return "memory ran out during the generation";
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(status));
  return std::string("the generation failed with status ") + text;
}

std::string failureLines(const std::string& cause, const std::string& note) {
  std::string text = cause;
  while (!text.empty() && text.back() == '\n')
    text.pop_back();
  if (text.empty())
    return "orvek-codegen: error: " + note + "\n";
  if (note.empty())
    return "orvek-codegen: error: " + text + "\n";
  return "orvek-codegen: error: " + text + "\norvek-codegen: note: " + note + "\n";
}

ErrorSink::ErrorSink(std::ostream& out, CauseLines causeLines)
    : out_(out), causeLines_(std::move(causeLines)) {}

ErrorSink* ErrorSink::create(std::ostream& out, CauseLines causeLines,
                             ComPtr<IhbwErrorSink>& holder) {
  auto* sink = new CVxComObject<ErrorSink>(out, std::move(causeLines));
  sink->QueryInterface(IID_IUnknown, holder.put());
  return sink;
}

HRESULT ErrorSink::ReportError(const GUID* source, HRESULT status, ErrorReport* report) {
  Report received;
  if (source != nullptr)
    received.source = *source;
  received.status = status;
  if (report != nullptr) {
    received.size = report->size;
    received.kind = report->kind;
    if (report->size >= kSizeWithMessage && report->message != nullptr) {
      received.hasMessage = true;
      // The generator writes a terminated text into a larger string: the
      // message ends at the first NUL.
      const uint32_t capacity = SysStringLen(report->message);
      uint32_t length = 0;
      while (length < capacity && report->message[length] != u'\0')
        ++length;
      received.message = toUtf8(std::u16string_view(report->message, length));
    }
  }

  const std::string cause = causeLines_ ? causeLines_(status) : std::string();
  if (!received.hasMessage) {
    out_ << failureLines(cause, "the code generator reported no message");
  } else if (cause.empty()) {
    out_ << failureLines(received.message, describeFailureStatus(status));
  } else if (received.message == kGenericFailureMessage) {
    // The generator's fixed words for a failure whose cause is told above.
    out_ << failureLines(cause, "");
  } else {
    out_ << failureLines(cause, "the code generator reported: " + received.message);
  }
  out_ << std::flush;
  reports_.push_back(std::move(received));
  return S_OK;
}

}  // namespace OrvekHost
