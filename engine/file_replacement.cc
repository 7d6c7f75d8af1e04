#include "engine/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <vector>

namespace CCodeGenerator {
namespace {

// Symbolic links followed before giving up, as the kernel does.
constexpr int kMaxLinkHops = 40;

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path that `path` finally names once every symbolic link is followed;
// the last name need not exist.
int resolveLinks(const std::string& path, std::string& target) {
  target = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat status;
    if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
      return 0;
    std::vector<char> buffer(static_cast<size_t>(status.st_size) + 1 > PATH_MAX
                                 ? static_cast<size_t>(status.st_size) + 1
                                 : PATH_MAX);
    const ssize_t length = ::readlink(target.c_str(), buffer.data(), buffer.size());
    if (length < 0)
      return errno;
    const std::string link(buffer.data(), static_cast<size_t>(length));
    target = (!link.empty() && link[0] == '/') ? link : folderOf(target) + "/" + link;
  }
  return ELOOP;
}

bool holdsExactly(const std::string& path, const struct stat& status, const std::string& bytes) {
  if (static_cast<unsigned long long>(status.st_size) != bytes.size())
    return false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return false;
  std::string content(bytes.size(), '\0');
  const bool same = std::fread(content.data(), 1, content.size(), file) == content.size() &&
                    std::fgetc(file) == EOF && content == bytes;
  std::fclose(file);
  return same;
}

int writeAll(int descriptor, const std::string& bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    if (count < 0) {
      if (errno == EINTR)
        continue;
      return errno;
    }
    written += static_cast<size_t>(count);
  }
  return 0;
}

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// For what cannot be renamed over (a device, a pipe) or sits in a folder
// where no temporary file may be created: the old way, truncating in place.
int writeInPlace(const std::string& path, const std::string& bytes) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (descriptor < 0)
    return errno;
  int error = writeAll(descriptor, bytes);
  if (::close(descriptor) != 0 && error == 0)
    error = errno;
  return error;
}

// Writes `bytes` to a new file beside `target` and renames it over `target`.
int replaceThroughTemporaryFile(const std::string& target, const std::string& bytes, mode_t mode) {
  const std::string folder = folderOf(target);
  std::string temporary = folder + "/." + nameOf(target) + ".XXXXXX";
  const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (descriptor < 0)
    return errno;
  int error = ::fchmod(descriptor, mode) != 0 ? errno : 0;
  if (error == 0)
    error = writeAll(descriptor, bytes);
  if (error == 0 && ::fsync(descriptor) != 0)
    error = errno;
  if (::close(descriptor) != 0 && error == 0)
    error = errno;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0)
    error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return error;
  }
  // The rename itself lasts once the folder is on disk too.
  const int folderDescriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderDescriptor >= 0) {
    ::fsync(folderDescriptor);
    ::close(folderDescriptor);
  }
  return 0;
}

}  // namespace

int replaceFileContents(const std::string& path, const std::string& bytes, bool* unchanged) {
  if (unchanged != nullptr)
    *unchanged = false;
  std::string target;
  if (const int error = resolveLinks(path, target); error != 0)
    return error;
  struct stat status;
  if (::stat(target.c_str(), &status) != 0) {
    if (errno != ENOENT)
      return errno;
    return replaceThroughTemporaryFile(target, bytes, newFileMode());
  }
  if (S_ISDIR(status.st_mode))
    return EISDIR;
  if (!S_ISREG(status.st_mode))
    return writeInPlace(target, bytes);
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
    return errno;
  if (holdsExactly(target, status, bytes)) {
    if (unchanged != nullptr)
      *unchanged = true;
    return 0;
  }
  const int error = replaceThroughTemporaryFile(target, bytes, status.st_mode & 07777);
  if (error == EACCES || error == EPERM || error == EROFS) {
    // The folder takes no new file, but the file itself may be written.
    return writeInPlace(target, bytes);
  }
  return error;
}

}  // namespace CCodeGenerator
