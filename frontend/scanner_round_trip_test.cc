// Every template of the repository scans losslessly: the texts of its tokens,
// joined, give back the file less the carriage return of each CR LF.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "frontend/error_manager.h"
#include "frontend/scanner.h"
#include "frontend/test_template_file.h"

namespace CCodeGenerator {
namespace {

// The C files (.c and .h) under `folder` of the source folder, as paths from
// the source folder, in a fixed order: the templates, and the headers and
// expected outputs beside them, which are template text too.
std::vector<std::string> templateFiles(const char* folder) {
  const std::filesystem::path root = ORVEK_SOURCE_DIR;
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && (extension == ".c" || extension == ".h"))
      files.push_back(entry.path().lexically_relative(root).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `text` with the carriage return of every CR LF pair taken out.
std::string withoutCrOfCrLf(const std::string& text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
      result += text[i];
  }
  return result;
}

// The fixtures that hold a lexical error on purpose, with the report of it:
// their tokens give back the text up to the error.
const std::map<std::string, std::string> kLexicalErrors = {
    {"testdata/frontend/lexical_after_errors.c", "line 4, column 11: invalid character\n"},
};

// The token texts of the file at `path` joined, up to a lexical error, whose
// report is then in `report`.
std::string joinedTokenTexts(const std::string& path, std::string& report) {
  CCodeGenErrorManager errors;
  Scanner scanner(errors);
  std::string joined;
  scanner.openFile(path);
  Token token;
  while (scanner.scanToken(token)) {
    if (token.kind == TokenKind::EndOfInput)
      return joined;
    joined += token.text;
  }
  const ScanError& error = scanner.lastError();
  report = "line " + std::to_string(error.line) + ", column " + std::to_string(error.column) +
           ": " + error.message + "\n";
  return joined;
}

// `text` with every line feed written as CR LF.
std::string withCrLf(const std::string& text) {
  std::string result;
  for (const char c : text)
    result += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return result;
}

// One case for each folder that holds templates, below the source folder.
// Each case lists its files when it runs, so that the program allocates
// nothing for them before its tests start (the heap-balance tests compare
// heap figures and are sensitive to what came before).
class ScannerRoundTrip : public ::testing::TestWithParam<const char*> {};

// Each file as it is, and a copy of it with CR LF line ends.
TEST_P(ScannerRoundTrip, TokenTextsJoinedGiveBackEveryFile) {
  const std::vector<std::string> files = templateFiles(GetParam());
  EXPECT_FALSE(files.empty());
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    const std::string bytes = fileBytes(std::string(ORVEK_SOURCE_DIR) + "/" + name);
    const std::string text = withoutCrOfCrLf(bytes);
    const auto lexicalError = kLexicalErrors.find(name);
    for (const std::string& variant : {bytes, withCrLf(text)}) {
      const testing::TemporaryFile file(variant);
      std::string report;
      const std::string joined = joinedTokenTexts(file.path(), report);
      if (lexicalError == kLexicalErrors.end()) {
        EXPECT_EQ(report, "");
        EXPECT_EQ(joined, text);
      } else {
        EXPECT_EQ(report, lexicalError->second);
        EXPECT_LT(joined.size(), text.size());
        EXPECT_EQ(joined, text.substr(0, joined.size()));
      }
    }
  }
}

// Test names are the folders with every character that is not a letter or a
// digit written as '_'.
std::string caseName(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  std::replace_if(
      name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(TemplateFolders, ScannerRoundTrip,
                         ::testing::Values("testdata", "examples", "docs/examples"), caseName);

}  // namespace
}  // namespace CCodeGenerator
