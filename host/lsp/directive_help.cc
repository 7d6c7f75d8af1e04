#include "host/lsp/directive_help.h"

#include <unordered_map>
#include <vector>

#include "host/commands/embedded_docs.h"

namespace OrvekHost {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  return text;
}

// The cells of a table row "| a | b |".
std::vector<std::string_view> cells(std::string_view row) {
  std::vector<std::string_view> found;
  row.remove_prefix(1);
  while (!row.empty()) {
    const size_t bar = row.find('|');
    if (bar == std::string_view::npos)
      break;
    found.push_back(trimmed(row.substr(0, bar)));
    row.remove_prefix(bar + 1);
  }
  return found;
}

// The rows of the table under the heading `heading`: first cell the key in
// backquotes.
void readTable(std::string_view document, std::string_view heading, bool fileLevel,
               std::unordered_map<std::string, DirectiveHelp>& out) {
  const size_t start = document.find(heading);
  if (start == std::string_view::npos)
    return;
  size_t at = document.find('\n', start + 1);
  bool inTable = false;
  while (at != std::string_view::npos && at + 1 < document.size()) {
    const size_t end = document.find('\n', at + 1);
    const std::string_view line = document.substr(
        at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1);
    at = end;
    if (line.rfind("## ", 0) == 0)
      break;
    if (line.empty() || line[0] != '|') {
      if (inTable)
        break;
      continue;
    }
    inTable = true;
    const std::vector<std::string_view> row = cells(line);
    if (row.size() < 3 || row[0].size() < 3 || row[0].front() != '`' || row[0].back() != '`')
      continue;
    DirectiveHelp help;
    help.key = std::string(row[0].substr(1, row[0].size() - 2));
    help.fileLevel = fileLevel;
    help.markdown = "`" + help.key + "`, a " +
                    (fileLevel ? "file-level directive" : "parameter directive") +
                    "\n\nValue: " + std::string(row[1]) + ".";
    if (fileLevel && row.size() >= 4)
      help.markdown += " Required: " + std::string(row[2]) + ".";
    help.markdown += "\n\n" + std::string(row.back());
    out.emplace(help.key, std::move(help));
  }
}

const std::unordered_map<std::string, DirectiveHelp>& allHelp() {
  static const std::unordered_map<std::string, DirectiveHelp> help = [] {
    std::unordered_map<std::string, DirectiveHelp> read;
    const std::string_view document = templateLanguageDocument();
    readTable(document, "\n## File-level directives", true, read);
    readTable(document, "\n## Parameter directives", false, read);
    return read;
  }();
  return help;
}

}  // namespace

const DirectiveHelp* directiveHelp(std::string_view key) {
  const auto found = allHelp().find(std::string(key));
  return found == allHelp().end() ? nullptr : &found->second;
}

}  // namespace OrvekHost
