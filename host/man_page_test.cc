// The manual page docs/orvek-codegen.1 documents every command and option
// that the program's help lists, and no others.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/golden.h"
#include "testsupport/program_help.h"

namespace {

using orvek_testing::ProgramHelp;

// Roff text as it reads: "\-" is a minus, font changes and quotes go.
std::string plainText(std::string text) {
  text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  text = std::regex_replace(text, std::regex("\""), "");
  return text;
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
  const std::regex optionName(R"((^|[\s,])(--?[A-Za-z][A-Za-z0-9-]*))");
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".TH ", 0) == 0) {
      std::smatch version;
      if (std::regex_search(line, version, std::regex(R"re("orvek-codegen ([^"]+)")re")))
        page.version = version[1];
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
      const std::string tag = plainText(line.substr(line.find(' ') + 1));
      for (std::sregex_iterator found(tag.begin(), tag.end(), optionName), end; found != end;
           ++found) {
        names.push_back((*found)[2]);
      }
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
