#include "frontend/template_check.h"

#include <gtest/gtest.h>

#include <string>

#include "frontend/test_template_file.h"

namespace CCodeGenerator {
namespace {

// A file that cannot be opened fails before any parser exists; its one
// record is the message whole, whatever the path holds.
TEST(TemplateCheck, AMissingFileGivesOneRecordWithItsWholePath) {
  for (const std::string& path : {std::string("no/such/file.c"), std::string("no/such\nfile.c"),
                                  "no/" + std::string(1100, 'd') + ".c"}) {
    SCOPED_TRACE(path.substr(0, 20));
    const TemplateCheckResult result = checkTemplateFile(path);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.stoppedAtErrorLimit);
    ASSERT_EQ(result.diagnostics.size(), 1u);
    EXPECT_FALSE(result.diagnostics[0].hasPosition);
    EXPECT_EQ(result.diagnostics[0].message, "couldn't find input file: " + path);
  }
}

// The records in the order every format prints them: errors, then the note
// of the error limit; a template that parsed gives its warnings.
TEST(TemplateCheck, RecordsAreErrorsThenTheLimitNoteOrWarnings) {
  std::string elevenErrors = "/*[[ ERROR_TYPE = \"int\" ]]*/\n";
  for (int i = 0; i < 6; ++i)
    elevenErrors += "template long F" + std::to_string(i) + "();\n";
  const testing::TemporaryFile broken(elevenErrors);
  const std::vector<DiagnosticRecord> errors =
      checkRecords("t.c", checkTemplateFile(broken.path()));
  ASSERT_EQ(errors.size(), 12u);
  EXPECT_EQ(errors[10].severity, Severity::kError);
  EXPECT_EQ(errors[10].line, 7);
  EXPECT_EQ(errors[11].severity, Severity::kNote);
  EXPECT_FALSE(errors[11].hasPosition);
  EXPECT_EQ(errors[11].message,
            "stopped after 11 errors, more than the limit of 10; fix these and check again");

  const testing::TemporaryFile valid("/*[[ ERROR_TYPE = \"int\" ]]*/\n");
  const std::vector<DiagnosticRecord> warnings =
      checkRecords("t.c", checkTemplateFile(valid.path()));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].file, "t.c");
  EXPECT_EQ(warnings[0].severity, Severity::kWarning);
  EXPECT_STREQ(severityName(warnings[0].severity), "warning");
}

// The text an editor holds is checked as the file with that text would be:
// the same records at the same places, CR LF read as LF, and a template that
// names the path it was given.
TEST(TemplateCheck, ATextIsCheckedAsTheFileWithThatText) {
  const std::string valid =
      "/*[[ ERROR_TYPE = \"int\", ERROR_VARNAME = \"e\", ERROR_MACRO = \"M\",\n"
      "     ERROR_LABEL = \"L\", OTU ]]*/\n"
      "template static int F(int a);\n"
      "template static int F(int a) { return a; }\n";
  const std::string broken = "/*[[ ERROR_TYPE = \"int\" ]]*/\ntemplate long F();\n\"open";
  for (const std::string& text : {valid, broken, std::string()}) {
    for (const bool crLf : {false, true}) {
      std::string written = text;
      if (crLf) {
        for (size_t at = written.find('\n'); at != std::string::npos;
             at = written.find('\n', at + 2))
          written.insert(at, "\r");
      }
      SCOPED_TRACE(written);
      const testing::TemporaryFile file(written);
      const CheckedTemplate fromFile = checkTemplate(file.path());
      const CheckedTemplate fromText = checkTemplateText(file.path(), written);
      const auto fields = [](const std::vector<DiagnosticRecord>& records) {
        std::vector<std::string> texts;
        for (const DiagnosticRecord& record : records)
          texts.push_back(std::to_string(record.line) + ":" + std::to_string(record.column) + " " +
                          severityName(record.severity) + " " + record.message);
        return texts;
      };
      EXPECT_FALSE(fromText.check.diagnostics.empty() && fromText.check.warnings.empty());
      EXPECT_EQ(fields(checkRecords("t.c", fromText.check)),
                fields(checkRecords("t.c", fromFile.check)));
      EXPECT_EQ(fromText.parsed != nullptr, fromFile.parsed != nullptr);
      if (fromText.parsed != nullptr) {
        EXPECT_EQ(fromText.parsed->path(), file.path());
      }
    }
  }
}

}  // namespace
}  // namespace CCodeGenerator
