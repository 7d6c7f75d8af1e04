// The manual page docs/orvek-codegen.1 documents every command and option
// that the program's help lists, and no others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/golden.h"
#include "testsupport/program_help.h"

namespace {

using orvek_testing::ProgramHelp;

// Roff text as it reads: "\-" is a minus, font changes and quotes go.
std::string plainText(const std::string& text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\\-") == 0) {
      plain += '-';
      ++i;
    } else if (text.compare(i, 2, "\\f") == 0 && i + 2 < text.size()) {
      i += 2;
    } else if (text[i] != '"') {
      plain += text[i];
    }
  }
  return plain;
}

// The words of a tag that name options: "-o, --output PATH" gives "-o" and
// "--output".
std::vector<std::string> optionNames(const std::string& tag) {
  std::vector<std::string> names;
  std::istringstream words(tag);
  for (std::string word; words >> word;) {
    while (!word.empty() && (word.back() == ',' || word.back() == '.'))
      word.pop_back();
    const size_t dashes = word.rfind("--", 0) == 0 ? 2 : 1;
    if (word.size() > dashes && word[0] == '-' &&
        std::isalpha(static_cast<unsigned char>(word[dashes])))
      names.push_back(word.substr(0, word.find('=')));
  }
  return names;
}

// The options the page documents: the tags of the .TP paragraphs under
// "OPTIONS" (the program's own) and under each command's .SS heading in
// "COMMANDS", by command.
struct ManPage {
  std::vector<std::string> commands;
  std::vector<std::string> options;
  std::map<std::string, std::vector<std::string>> commandOptions;
  std::string version;  // from the .TH line
};

ManPage readManPage(const std::string& text) {
  ManPage page;
  std::istringstream lines(text);
  std::string section;
  std::string command;
  bool tagFollows = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".TH ", 0) == 0) {
      const std::string marker = "\"orvek-codegen ";
      const size_t start = line.find(marker);
      if (start != std::string::npos) {
        const size_t versionStart = start + marker.size();
        page.version = line.substr(versionStart, line.find('"', versionStart) - versionStart);
      }
    } else if (line.rfind(".SH ", 0) == 0) {
      section = plainText(line.substr(4));
      command.clear();
    } else if (line.rfind(".SS ", 0) == 0 && section == "COMMANDS") {
      const std::string heading = plainText(line.substr(4));
      command = heading.substr(0, heading.find(' '));
      page.commands.push_back(command);
      page.commandOptions[command];
    } else if (line == ".TP") {
      tagFollows = true;
    } else if (tagFollows) {
      tagFollows = false;
      if (section != "OPTIONS" && (section != "COMMANDS" || command.empty()))
        continue;
      std::vector<std::string>& names =
          section == "OPTIONS" ? page.options : page.commandOptions[command];
      // The tag after its macro name (".BR", ".BI", ".B").
      for (const std::string& name : optionNames(plainText(line.substr(line.find(' ') + 1))))
        names.push_back(name);
    }
  }
  std::sort(page.commands.begin(), page.commands.end());
  std::sort(page.options.begin(), page.options.end());
  for (auto& [name, options] : page.commandOptions)
    std::sort(options.begin(), options.end());
  return page;
}

TEST(ManPageTest, DocumentsEveryCommandAndOptionThatTheHelpLists) {
  const ProgramHelp help = orvek_testing::readProgramHelp();
  ASSERT_FALSE(help.commands.empty());
  ASSERT_FALSE(help.options.empty());
  const std::string text =
      orvek_testing::readBytes(std::string(ORVEK_SOURCE_DIR) + "/docs/orvek-codegen.1");
  ASSERT_FALSE(text.empty());
  const ManPage page = readManPage(text);
  EXPECT_EQ(page.commands, help.commands);
  EXPECT_EQ(page.options, help.options);
  for (const std::string& command : help.commands) {
    SCOPED_TRACE(command);
    ASSERT_FALSE(help.commandOptions.at(command).empty());
    EXPECT_EQ(page.commandOptions.count(command) != 0 ? page.commandOptions.at(command)
                                                      : std::vector<std::string>{},
              help.commandOptions.at(command));
  }
}

TEST(ManPageTest, NamesTheVersionThatTheProgramReports) {
  const std::string version = orvek_testing::helpText({"--version"});
  const ManPage page = readManPage(
      orvek_testing::readBytes(std::string(ORVEK_SOURCE_DIR) + "/docs/orvek-codegen.1"));
  ASSERT_FALSE(page.version.empty());
  EXPECT_EQ(version.substr(0, version.find('\n')), "orvek-codegen " + page.version);
}

}  // namespace
