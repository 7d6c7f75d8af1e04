#include "host/commands/generated_check.h"

#include <cerrno>
#include <optional>

#include "engine/file_replacement.h"
#include "host/commands/line_diff.h"
#include "platform/regular_file.h"

namespace OrvekHost {
namespace {

// The bytes of the file at `path`, or none when there is no file there;
// `error` is set when it exists but cannot be read, or is no regular file
// (a FIFO or a device is refused without being opened for reading).
std::optional<std::string> readExisting(const std::string& path, std::string& error) {
  error.clear();
  CCodeGenerator::RegularFile file(path);
  if (!file.isOpen()) {
    if (file.error() != ENOENT && file.error() != ENOTDIR)
      error = file.reason();
    return std::nullopt;
  }
  std::string bytes;
  if (!file.readAll(bytes)) {
    error = file.reason();
    return std::nullopt;
  }
  return bytes;
}

// The text with each carriage return that ends a line left out.
std::string withBareLineFeeds(const std::string& text) {
  std::string bare;
  bare.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
      bare += text[i];
  }
  return bare;
}

}  // namespace

std::string fileBytes(const std::string& text, bool bareLineFeeds) {
  if (bareLineFeeds)
    return text;
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n')
      bytes += '\r';
    bytes += c;
  }
  return bytes;
}

CheckOutcome checkGeneratedFiles(const std::vector<GeneratedFile>& files, bool showDiff,
                                 std::ostream& out, std::ostream& err) {
  CheckOutcome outcome = CheckOutcome::kUpToDate;
  // The files are read as one group, under the lock that a generation holds
  // while it replaces them, so that they come from one generation.
  std::vector<std::string> paths;
  for (const GeneratedFile& file : files)
    paths.push_back(file.path);
  std::vector<std::optional<std::string>> contents;
  std::vector<std::string> errors(files.size());
  {
    const CCodeGenerator::ReplacementLock lock(paths, CCodeGenerator::ReplacementLock::Mode::kRead);
    for (size_t i = 0; i < files.size(); ++i)
      contents.push_back(readExisting(files[i].path, errors[i]));
  }
  for (size_t i = 0; i < files.size(); ++i) {
    const GeneratedFile& file = files[i];
    const std::optional<std::string>& onDisk = contents[i];
    if (!errors[i].empty()) {
      out << std::flush;
      err << "orvek-codegen: error: cannot read '" << file.path << "': " << errors[i] << std::endl;
      outcome = CheckOutcome::kUnreadable;
      continue;
    }
    if (onDisk == file.bytes)
      continue;
    if (outcome == CheckOutcome::kUpToDate)
      outcome = CheckOutcome::kWouldChange;
    out << "would change: " << file.path;
    if (!onDisk)
      out << " (missing)";
    else if (withBareLineFeeds(*onDisk) == withBareLineFeeds(file.bytes))
      out << " (line ends only)";
    out << "\n";
    if (showDiff) {
      out << unifiedDiff(onDisk.value_or(""), file.bytes,
                         onDisk ? file.path + "\t(on disk)" : std::string("/dev/null"),
                         file.path + "\t(generated)");
    }
  }
  out << std::flush;
  return outcome;
}

}  // namespace OrvekHost
