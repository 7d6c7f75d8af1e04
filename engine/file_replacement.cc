#include "engine/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/regular_file.h"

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

// mkostemp's names: the pattern with its six X made letters and digits.
std::string temporaryPattern(const std::string& target) {
  return folderOf(target) + "/." + nameOf(target) + ".XXXXXX";
}

bool isTemporaryNameOf(std::string_view entry, std::string_view name) {
  constexpr size_t kRandomPart = 6;
  if (entry.size() != name.size() + 2 + kRandomPart || entry[0] != '.' ||
      entry.substr(1, name.size()) != name || entry[name.size() + 1] != '.')
    return false;
  return std::all_of(entry.end() - kRandomPart, entry.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

// The temporary files that runs made for `targets`, which share one folder,
// and left when they were killed: one pass over the folder for all of them,
// which in a folder of many generated files is most of a small run's time.
// Only the holder of the folder's lock calls this: every writer holds it
// while its temporary file exists.
void removeAbandonedTemporaryFiles(const std::vector<std::string>& targets) {
  DIR* const folder = ::opendir(folderOf(targets.front()).c_str());
  if (folder == nullptr)
    return;
  std::vector<std::string> names;
  for (const std::string& target : targets)
    names.push_back(nameOf(target));
  while (const dirent* entry = ::readdir(folder)) {
    if (entry->d_name[0] == '.' &&
        std::any_of(names.begin(), names.end(), [entry](const std::string& name) {
          return isTemporaryNameOf(entry->d_name, name);
        }))
      ::unlinkat(::dirfd(folder), entry->d_name, 0);
  }
  ::closedir(folder);
}

int writeAll(int descriptor, std::string_view bytes) {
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

int writeAll(int descriptor, const std::vector<std::string_view>& pieces) {
  for (const std::string_view piece : pieces) {
    if (const int error = writeAll(descriptor, piece); error != 0)
      return error;
  }
  return 0;
}

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The same file: the same inode when both exist, else the same place.
std::string absolutePlace(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

bool isProtected(const std::string& target, const struct stat* status, const ProtectedFile& file) {
  std::string protectedTarget;
  if (followLinks(file.path, protectedTarget) != 0)
    protectedTarget = file.path;
  struct stat protectedStatus {};
  if (status != nullptr && ::stat(protectedTarget.c_str(), &protectedStatus) == 0)
    return protectedStatus.st_dev == status->st_dev && protectedStatus.st_ino == status->st_ino;
  return absolutePlace(protectedTarget) == absolutePlace(target);
}

std::string otherNamesReason(nlink_t links) {
  const unsigned long long others = static_cast<unsigned long long>(links) - 1;
  return "it has " + std::to_string(others) + (others == 1 ? " other name" : " other names") +
         " (hard links), which would keep the old content";
}

// Whether the policy keeps an existing regular file whose content starts
// with `head` from being replaced.
std::optional<ReplacementFailure> refusedForItsContent(const ReplacementPolicy& policy, size_t file,
                                                       const struct stat& status,
                                                       std::string_view head) {
  if (policy.refusal) {
    const std::string reason = policy.refusal(head.substr(0, kReplacementHeadSize));
    if (!reason.empty())
      return ReplacementFailure{file, EPERM, reason};
  }
  if (status.st_nlink > 1 && !policy.replaceLinkedFiles)
    return ReplacementFailure{file, EMLINK, otherNamesReason(status.st_nlink)};
  return std::nullopt;
}

std::optional<ReplacementFailure> refusedAsProtected(const ReplacementPolicy& policy, size_t file,
                                                     const std::string& target,
                                                     const struct stat* status) {
  for (const ProtectedFile& input : policy.protectedFiles) {
    if (isProtected(target, status, input))
      return ReplacementFailure{file, EPERM, "it is " + input.what};
  }
  return std::nullopt;
}

// The start of an existing regular file, as much as a refusal is shown.
std::string headOf(const std::string& path, unsigned long long size) {
  std::string head;
  RegularFile existing(path, UINT64_MAX);
  if (existing.isOpen()) {
    head.resize(static_cast<size_t>(std::min<unsigned long long>(size, kReplacementHeadSize)));
    const ssize_t count = ::pread(existing.descriptor(), head.data(), head.size(), 0);
    head.resize(count > 0 ? static_cast<size_t>(count) : 0);
  }
  return head;
}

// Whether the open file holds exactly the pieces (its size already
// matched), compared a chunk at a time so that neither the file nor a copy
// of it is held in memory.  No value when reading fails (errno says why).
std::optional<bool> holdsExactly(int descriptor, const std::vector<std::string_view>& pieces,
                                 size_t size) {
  constexpr size_t kChunk = size_t(1) << 20;
  std::string chunk(std::min(size, kChunk), '\0');
  size_t piece = 0;    // the piece that the next byte read is compared with
  size_t inPiece = 0;  // and the place in it
  size_t compared = 0;
  while (compared < size) {
    const size_t want = std::min(kChunk, size - compared);
    const ssize_t count = ::pread(descriptor, chunk.data(), want, static_cast<off_t>(compared));
    if (count < 0) {
      if (errno == EINTR)
        continue;
      return std::nullopt;
    }
    if (count == 0)
      return false;  // shorter than it was a moment ago
    std::string_view read(chunk.data(), static_cast<size_t>(count));
    compared += read.size();
    while (!read.empty()) {
      const std::string_view rest = pieces[piece].substr(inPiece);
      const size_t length = std::min(rest.size(), read.size());
      if (read.substr(0, length) != rest.substr(0, length))
        return false;
      read.remove_prefix(length);
      inPiece += length;
      if (inPiece == pieces[piece].size()) {
        ++piece;
        inPiece = 0;
      }
    }
  }
  return true;
}

// One file of a group on its way.
struct PlannedFile {
  std::string target;  // every link followed
  bool exists = false;
  struct stat status {};
  bool unchanged = false;
  std::string temporary;  // once made
};

class GroupReplacement {
 public:
  GroupReplacement(const std::vector<FileReplacement>& files, const ReplacementPolicy& policy)
      : files_(files), policy_(policy), planned_(files.size()) {}
  ~GroupReplacement() {
    for (const PlannedFile& file : planned_) {
      if (!file.temporary.empty())
        ::unlink(file.temporary.c_str());
    }
  }
  GroupReplacement(const GroupReplacement&) = delete;
  GroupReplacement& operator=(const GroupReplacement&) = delete;

  std::optional<ReplacementFailure> run(std::vector<bool>* unchanged) {
    for (size_t i = 0; i < files_.size(); ++i) {
      if (const int error = followLinks(files_[i].path, planned_[i].target); error != 0)
        return failure(i, error);
    }
    std::vector<std::string> targets;
    for (const PlannedFile& file : planned_)
      targets.push_back(file.target);
    const ReplacementLock lock(targets, ReplacementLock::Mode::kWrite);
    // The targets of each locked folder, each once, the folders in order.
    std::vector<std::vector<std::string>> byFolder;
    for (size_t i = 0; i < planned_.size(); ++i) {
      const std::string& target = planned_[i].target;
      if (!lock.holds(target) || !isFirstWithTarget(i))
        continue;
      const auto same = std::find_if(
          byFolder.begin(), byFolder.end(),
          [&target](const auto& group) { return folderOf(group.front()) == folderOf(target); });
      if (same == byFolder.end())
        byFolder.push_back({target});
      else
        same->push_back(target);
    }
    for (const std::vector<std::string>& targets : byFolder)
      removeAbandonedTemporaryFiles(targets);
    // Each file in turn, so that the first that fails is named.
    for (size_t i = 0; i < planned_.size(); ++i) {
      if (std::optional<ReplacementFailure> failed = examine(i))
        return failed;
      if (planned_[i].unchanged)
        continue;
      if (std::optional<ReplacementFailure> failed = writeTemporaryFile(i))
        return failed;
    }
    for (size_t i = 0; i < planned_.size(); ++i) {
      PlannedFile& file = planned_[i];
      if (file.unchanged)
        continue;
      if (::rename(file.temporary.c_str(), file.target.c_str()) != 0)
        return failure(i, errno);
      file.temporary.clear();
    }
    if (unchanged != nullptr) {
      unchanged->clear();
      for (const PlannedFile& file : planned_)
        unchanged->push_back(file.unchanged);
    }
    return std::nullopt;
  }

 private:
  static ReplacementFailure failure(size_t file, int error) {
    return {file, error, std::strerror(error)};
  }
  static ReplacementFailure failure(size_t file, int error, std::string reason) {
    return {file, error, std::move(reason)};
  }

  bool isFirstWithTarget(size_t i) const {
    for (size_t j = 0; j < i; ++j) {
      if (planned_[j].target == planned_[i].target)
        return false;
    }
    return true;
  }

  // Whether file i may be replaced, and whether it needs to be.
  std::optional<ReplacementFailure> examine(size_t i) {
    PlannedFile& file = planned_[i];
    if (::stat(file.target.c_str(), &file.status) == 0) {
      file.exists = true;
    } else if (errno != ENOENT) {
      return failure(i, errno);
    }
    if (std::optional<ReplacementFailure> refused =
            refusedAsProtected(policy_, i, file.target, file.exists ? &file.status : nullptr))
      return refused;
    if (!file.exists)
      return std::nullopt;
    if (S_ISDIR(file.status.st_mode))
      return failure(i, EISDIR);
    if (!S_ISREG(file.status.st_mode))
      return failure(i, EINVAL, notRegularFileReason(file.status.st_mode));
    // The rename would replace a file that may not be written without asking.
    if (::faccessat(AT_FDCWD, file.target.c_str(), W_OK, AT_EACCESS) != 0)
      return failure(i, errno);

    const size_t bytes = files_[i].size();
    const auto size = static_cast<unsigned long long>(file.status.st_size);
    std::string head;
    if (size == bytes) {
      RegularFile existing(file.target, UINT64_MAX);
      if (!existing.isOpen())
        return failure(i, existing.error(), existing.reason());
      const std::optional<bool> same = holdsExactly(existing.descriptor(), files_[i].pieces, bytes);
      if (!same)
        return failure(i, errno);
      if (*same) {
        file.unchanged = true;
        return std::nullopt;
      }
    }
    if (policy_.refusal)
      head = headOf(file.target, size);
    return refusedForItsContent(policy_, i, file.status, head);
  }

  // The new bytes of file i, complete in a file beside it.
  std::optional<ReplacementFailure> writeTemporaryFile(size_t i) {
    PlannedFile& file = planned_[i];
    std::string temporary = temporaryPattern(file.target);
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
      const int error = errno;
      if (!file.exists || error == ENOENT || error == ENOTDIR)
        return failure(i, error);
      return failure(i, error,
                     std::string("no temporary file can be made in its folder (") +
                         std::strerror(error) +
                         "), and a file is never rewritten in place; it is left as it was");
    }
    file.temporary = temporary;
    int error = 0;
    if (file.exists) {
      // The new file belongs to whom the old one did, as far as the process
      // may give it away; then the old permission bits, which a change of
      // owner may have cleared.
      if ((file.status.st_uid != ::geteuid() || file.status.st_gid != ::getegid()) &&
          ::fchown(descriptor, file.status.st_uid, file.status.st_gid) != 0) {
        static_cast<void>(::fchown(descriptor, static_cast<uid_t>(-1), file.status.st_gid));
      }
      error = ::fchmod(descriptor, file.status.st_mode & 07777) != 0 ? errno : 0;
    } else {
      error = ::fchmod(descriptor, newFileMode()) != 0 ? errno : 0;
    }
    // No fsync: the rename alone keeps a killed or concurrent run from
    // leaving a partial file, and a full disk fails the write or the close.
    // Only a crash of the system could lose the new bytes, as it loses a
    // compiler's objects; the files can always be generated again, and an
    // empty one is replaced by the next run.
    if (error == 0)
      error = writeAll(descriptor, files_[i].pieces);
    if (::close(descriptor) != 0 && error == 0)
      error = errno;
    if (error != 0)
      return failure(i, error);
    return std::nullopt;
  }

  const std::vector<FileReplacement>& files_;
  const ReplacementPolicy& policy_;
  std::vector<PlannedFile> planned_;
};

}  // namespace

int followLinks(const std::string& path, std::string& target) {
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

size_t FileReplacement::size() const {
  size_t total = 0;
  for (const std::string_view piece : pieces)
    total += piece.size();
  return total;
}

std::optional<ReplacementFailure> replaceFiles(const std::vector<FileReplacement>& files,
                                               const ReplacementPolicy& policy,
                                               std::vector<bool>* unchanged) {
  GroupReplacement replacement(files, policy);
  return replacement.run(unchanged);
}

std::optional<ReplacementFailure> refusedReplacement(const std::vector<std::string>& paths,
                                                     const ReplacementPolicy& policy) {
  for (size_t i = 0; i < paths.size(); ++i) {
    std::string target;
    if (followLinks(paths[i], target) != 0)
      continue;
    struct stat status {};
    const bool exists = ::stat(target.c_str(), &status) == 0;
    if (std::optional<ReplacementFailure> refused =
            refusedAsProtected(policy, i, target, exists ? &status : nullptr))
      return refused;
    if (!exists || !S_ISREG(status.st_mode))
      continue;
    const std::string head =
        policy.refusal ? headOf(target, static_cast<unsigned long long>(status.st_size)) : "";
    if (std::optional<ReplacementFailure> refused = refusedForItsContent(policy, i, status, head))
      return refused;
  }
  return std::nullopt;
}

int replaceFileContents(const std::string& path, const std::string& bytes, bool* unchanged) {
  ReplacementPolicy anyFile;
  anyFile.replaceLinkedFiles = true;
  std::vector<bool> left;
  const std::optional<ReplacementFailure> failure = replaceFiles({{path, bytes}}, anyFile, &left);
  if (unchanged != nullptr)
    *unchanged = !failure && left[0];
  return failure ? failure->error : 0;
}

ReplacementLock::ReplacementLock(const std::vector<std::string>& paths, Mode mode) {
  for (const std::string& path : paths) {
    std::string target;
    if (followLinks(path, target) != 0)
      continue;
    const int descriptor = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
      continue;
    struct stat status {};
    const bool known = ::fstat(descriptor, &status) == 0;
    const bool seen =
        known && std::any_of(folders_.begin(), folders_.end(), [&status](const Folder& folder) {
          return folder.device == status.st_dev && folder.inode == status.st_ino;
        });
    if (!known || seen) {
      ::close(descriptor);
      continue;
    }
    folders_.push_back({status.st_dev, status.st_ino, descriptor, false});
  }
  // Always in the same order, so that two runs never wait for each other.
  std::sort(folders_.begin(), folders_.end(), [](const Folder& a, const Folder& b) {
    return a.device != b.device ? a.device < b.device : a.inode < b.inode;
  });
  const int operation = mode == Mode::kWrite ? LOCK_EX : LOCK_SH;
  for (Folder& folder : folders_) {
    int result = 0;
    do {
      result = ::flock(folder.descriptor, operation);
    } while (result != 0 && errno == EINTR);
    folder.locked = result == 0;
  }
}

ReplacementLock::~ReplacementLock() {
  for (const Folder& folder : folders_)
    ::close(folder.descriptor);  // closing releases the lock
}

bool ReplacementLock::holds(const std::string& path) const {
  struct stat status {};
  if (::stat(folderOf(path).c_str(), &status) != 0)
    return false;
  return std::any_of(folders_.begin(), folders_.end(), [&status](const Folder& folder) {
    return folder.locked && folder.device == status.st_dev && folder.inode == status.st_ino;
  });
}

}  // namespace CCodeGenerator
