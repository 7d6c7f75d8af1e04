#include "host/commands/generated_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "host/commands/line_diff.h"

namespace OrvekHost {
namespace {

// The bytes of the file at `path`, or none when there is no file there;
// `error` is set to errno when it exists but cannot be read.
std::optional<std::string> readExisting(const std::string& path, int& error) {
  error = 0;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    if (errno != ENOENT && errno != ENOTDIR)
      error = errno;
    return std::nullopt;
  }
  std::string bytes;
  char buffer[65536];
  while (true) {
    const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0)
      error = errno;
    if (count <= 0)
      break;
    bytes.append(buffer, static_cast<size_t>(count));
  }
  ::close(descriptor);
  if (error != 0)
    return std::nullopt;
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
  for (const GeneratedFile& file : files) {
    int error = 0;
    const std::optional<std::string> onDisk = readExisting(file.path, error);
    if (error != 0) {
      out << std::flush;
      err << "orvek-codegen: error: cannot read '" << file.path << "': " << std::strerror(error)
          << std::endl;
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
