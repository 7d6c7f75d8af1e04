// What each directive key does, in the words of the template language's
// reference: the rows of its tables of file-level and parameter directives
// (docs/template-language.md, built into the program), for the language
// server's hovers and completions.
#pragma once

#include <string>
#include <string_view>

namespace OrvekHost {

struct DirectiveHelp {
  std::string key;
  bool fileLevel = false;
  // "`KEY`, a file-level directive", its value and what it does, as Markdown.
  std::string markdown;
};

// The help of `key` (exact, as keys are case-sensitive); null for a key that
// the tables do not list.
const DirectiveHelp* directiveHelp(std::string_view key);

}  // namespace OrvekHost
