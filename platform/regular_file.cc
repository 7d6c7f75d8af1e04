#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace CCodeGenerator {

std::string notRegularFileReason(unsigned mode) {
  const char* kind = nullptr;
  switch (mode & S_IFMT) {
    case S_IFREG:
    case S_IFDIR:
      return "";
    case S_IFIFO:
      kind = "a FIFO";
      break;
    case S_IFCHR:
      kind = "a character device";
      break;
    case S_IFBLK:
      kind = "a block device";
      break;
    case S_IFSOCK:
      kind = "a socket";
      break;
    default:
      kind = "not a file";
      break;
  }
  return std::string("it is ") + kind + ", not a regular file";
}

std::string tooLargeReason(uint64_t size) {
  return "it is larger than 1 GiB, the limit of a file that is read (" + std::to_string(size) +
         " bytes)";
}

RegularFile::RegularFile(const std::string& path, uint64_t sizeLimit) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
  // writer.  Whatever was opened is looked at before anything is read.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    fail(errno, std::strerror(errno));
    return;
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    fail(errno, std::strerror(errno));
    ::close(descriptor);
    return;
  }
  if (S_ISDIR(status.st_mode)) {
    fail(EISDIR, std::strerror(EISDIR));
  } else if (!S_ISREG(status.st_mode)) {
    fail(EINVAL, notRegularFileReason(status.st_mode));
  } else if (static_cast<uint64_t>(status.st_size) > sizeLimit) {
    fail(EFBIG, tooLargeReason(static_cast<uint64_t>(status.st_size)));
  }
  if (error_ != 0) {
    ::close(descriptor);
    return;
  }
  // Reads of a regular file never wait; the flag goes all the same.
  ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  descriptor_ = descriptor;
  size_ = static_cast<uint64_t>(status.st_size);
}

RegularFile::~RegularFile() {
  if (descriptor_ >= 0)
    ::close(descriptor_);
}

void RegularFile::fail(int error, std::string reason) {
  error_ = error;
  reason_ = std::move(reason);
}

bool RegularFile::readAll(std::string& out) {
  out.resize(static_cast<size_t>(size_));
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t count =
        ::pread(descriptor_, out.data() + done, out.size() - done, static_cast<off_t>(done));
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0) {
      fail(errno, std::strerror(errno));
      return false;
    }
    if (count == 0)
      break;  // the file shrank since it was opened
    done += static_cast<size_t>(count);
  }
  out.resize(done);
  return true;
}

}  // namespace CCodeGenerator
