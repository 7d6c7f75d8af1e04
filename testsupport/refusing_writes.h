// Files and folders that refuse what a test needs refused, also to the
// super-user (the continuous-integration run is root, whom permission bits
// do not bind): a folder that takes no new file while the files in it stay
// writable, a file that may not be written, and a small file system that is
// full.  Each says why when it cannot be made
// here, for the test to skip with that reason.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

namespace orvek_testing {

// A folder that takes no new file (the files in it may still be written in
// place), or a file that may not be written: for the super-user the
// immutable flag, which binds it too, else the write permission taken away.
// Undone when the object goes.
class RefusingWrites {
 public:
  explicit RefusingWrites(const std::string& path) : path_(path) {
    struct stat status {};
    folder_ = ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    if (::geteuid() != 0) {
      if (::chmod(path.c_str(), folder_ ? 0555 : 0444) == 0)
        how_ = How::kMode;
      else
        whyNot_ = std::string("chmod: ") + std::strerror(errno);
      return;
    }
    if (setImmutable(true))
      how_ = How::kImmutable;
  }
  ~RefusingWrites() {
    if (how_ == How::kImmutable)
      setImmutable(false);
    else if (how_ == How::kMode)
      ::chmod(path_.c_str(), folder_ ? 0755 : 0644);
  }
  RefusingWrites(const RefusingWrites&) = delete;
  RefusingWrites& operator=(const RefusingWrites&) = delete;

  bool active() const { return how_ != How::kNone; }
  const std::string& whyNot() const { return whyNot_; }

 private:
  enum class How { kNone, kMode, kImmutable };

  bool setImmutable(bool on) {
    const int folder = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    int flags = 0;
    bool done = false;
    if (folder >= 0 && ::ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ::ioctl(folder, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (!done)
      whyNot_ = std::string("the immutable flag cannot be set here: ") + std::strerror(errno);
    if (folder >= 0)
      ::close(folder);
    return done;
  }

  std::string path_;
  bool folder_ = false;
  How how_ = How::kNone;
  std::string whyNot_;
};

// A tmpfs of `kilobytes` mounted on an empty folder (the super-user only,
// where mounting is allowed), unmounted when the object goes.
class SmallFileSystem {
 public:
  SmallFileSystem(const std::string& folder, int kilobytes) : folder_(folder) {
    if (::geteuid() != 0) {
      whyNot_ = "mounting a tmpfs needs the super-user";
      return;
    }
    const std::string options = "size=" + std::to_string(kilobytes) + "k";
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
      mounted_ = true;
    else
      whyNot_ = std::string("a tmpfs cannot be mounted here: ") + std::strerror(errno);
  }
  ~SmallFileSystem() {
    if (mounted_)
      ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& whyNot() const { return whyNot_; }

  // Fills what is left with a file of its own, `name`; false if it was not
  // full at the end.
  bool fill(const std::string& name) const {
    std::ofstream filler(folder_ + "/" + name, std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
      filler.flush();
    return !filler.good();
  }

 private:
  std::string folder_;
  bool mounted_ = false;
  std::string whyNot_;
};

}  // namespace orvek_testing
