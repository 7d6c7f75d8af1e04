#include "platform/save_dialog.h"

#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <system_error>

#include "platform/narrow_text.h"

namespace CCodeGenerator {
namespace {

std::string narrow(const std::u16string& text) {
  std::string out;
  utf16ToNarrow(std::u16string_view(text), out);
  return out;
}

std::string trimmed(const std::string& text) {
  const char* const blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos)
    return {};
  // "  demo.txt \r" has its first kept character at 2 and its last at 9, so 8 characters are
  // taken.
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// One answer line; false at the end of input.
bool readAnswer(std::istream& answers, std::string& answer) {
  std::string line;
  // A last line without a line break still counts as an answer; only a read that finds nothing
  // fails.
  if (!std::getline(answers, line))
    return false;
  answer = trimmed(line);
  return true;
}

bool isYes(const std::string& answer) {
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes" || answer == "YES";
}

}  // namespace

bool chooseSaveFile(const SaveDialogSettings& settings, std::u16string& path, std::istream& answers,
                    std::ostream& prompts) {
  const std::string proposal = narrow(settings.initialFileName);
  prompts << narrow(settings.title) << "\nFile name [" << proposal << "]: " << std::flush;
  std::string answer;
  if (!readAnswer(answers, answer)) {
    prompts << "\n" << std::flush;
    return false;
  }
  if (answer.empty())
    answer = proposal;

  std::filesystem::path chosen(answer);
  std::error_code error;
  // A folder takes the proposed name, as a file dialog opened in it would.
  if (std::filesystem::is_directory(chosen, error))
    chosen /= proposal;
  if (chosen.extension().empty() && !settings.defaultExtension.empty()) {
    // Appended piece by piece: GCC 12 sees a false overlap in the joined text.
    chosen += ".";
    chosen += narrow(settings.defaultExtension);
  }
  chosen = std::filesystem::absolute(chosen, error);
  if (error)
    return false;
  chosen = chosen.lexically_normal();

  const std::vector<std::string> written = settings.filesWritten
                                               ? settings.filesWritten(chosen.string())
                                               : std::vector<std::string>{chosen.string()};
  std::vector<std::string> existing;
  for (const std::string& file : written) {
    if (std::filesystem::exists(file, error))
      existing.push_back(file);
  }
  if (!existing.empty()) {
    for (size_t i = 0; i < existing.size(); ++i)
      prompts << (i == 0 ? "" : i + 1 == existing.size() ? " and " : ", ") << existing[i];
    prompts << (existing.size() == 1 ? " already exists.\nDo you want to replace it? [y/N]: "
                                     : " already exist.\nDo you want to replace them? [y/N]: ")
            << std::flush;
    if (!readAnswer(answers, answer) || !isYes(answer))
      return false;
  }
  narrowToUtf16(chosen.string(), path);
  return true;
}

bool chooseSaveFileOnTerminal(const SaveDialogSettings& settings, const std::string& terminalPath,
                              std::u16string& path) {
  std::ifstream answers(terminalPath);
  std::ofstream prompts(terminalPath);
  if (!answers.is_open() || !prompts.is_open())
    return false;
  return chooseSaveFile(settings, path, answers, prompts);
}

bool chooseSaveFile(const SaveDialogSettings& settings, std::u16string& path) {
  return chooseSaveFileOnTerminal(settings, "/dev/tty", path);
}

}  // namespace CCodeGenerator
