#include "host/module/error_sink.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/bstr.h"
#include "platform/text/unicode.h"
#include "plugin/code_generator.h"

namespace OrvekHost {
namespace {

// What the sink prints for one report of `message` with `cause` known.
std::string printed(const std::string& cause, const std::string& message) {
  std::ostringstream out;
  ComPtr<IhbwErrorSink> holder;
  ErrorSink* const sink = ErrorSink::create(
      out, [&cause](HRESULT) { return cause; }, holder);
  const std::u16string wide = CCodeGenerator::fromUtf8(message);
  ErrorReport report{};
  report.size = sizeof report;
  report.kind = 5;
  report.message = SysAllocString(wide.c_str());
  const GUID source{};
  sink->ReportError(&source, E_FAIL, &report);
  SysFreeString(report.message);
  EXPECT_EQ(sink->reports().at(0).message, message);  // received exactly, whatever is shown
  return out.str();
}

TEST(ErrorSinkTest, TheCauseReplacesTheGeneratorsFixedMessageOnly) {
  const std::string writeMessage =
      "An error occurred while trying to write to the specified file(s).";
  // A known cause: the generic message adds nothing to it.
  EXPECT_EQ(printed("the template has no ERROR_LABEL directive", kGenericFailureMessage),
            "orvek-codegen: error: the template has no ERROR_LABEL directive\n");
  // Any other message follows the cause as a note.
  EXPECT_EQ(printed("cannot write the source file 'x.c': Permission denied", writeMessage),
            "orvek-codegen: error: cannot write the source file 'x.c': Permission denied\n"
            "orvek-codegen: note: the code generator reported: " +
                writeMessage + "\n");
  // Without a cause the generic message is all there is to say.
  EXPECT_EQ(printed("", kGenericFailureMessage),
            "orvek-codegen: error: " + std::string(kGenericFailureMessage) +
                "\norvek-codegen: note: the generation failed with status 0x80004005\n");
}

}  // namespace
}  // namespace OrvekHost
