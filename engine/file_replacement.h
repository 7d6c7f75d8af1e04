// Replacing the content of files so that no failed, killed or concurrent run
// damages them: a group of files (a source and its header) is replaced as
// one, under one lock, each file through a temporary file beside it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace CCodeGenerator {

// One file of a group and the bytes it is to hold, in pieces that are
// written one after the other: the caller's texts, which must outlive the
// replacement, so that a generated text is never copied to be written.  A
// symbolic link at `path` is followed and its final target replaced; the
// link stays.
struct FileReplacement {
  FileReplacement(std::string path, std::string_view bytes)
      : path(std::move(path)), pieces{bytes} {}
  FileReplacement(std::string path, std::vector<std::string_view> pieces)
      : path(std::move(path)), pieces(std::move(pieces)) {}

  size_t size() const;

  std::string path;
  std::vector<std::string_view> pieces;
};

// A file that a run must never write: its path and what it is, in words
// that follow "it is " ("the template 'a.c', which the run reads").
struct ProtectedFile {
  std::string path;
  std::string what;
};

// How much of an existing file a refusal rule is shown.
inline constexpr size_t kReplacementHeadSize = size_t(1) << 20;

// What keeps an existing file from being replaced.
struct ReplacementPolicy {
  // Given the first kReplacementHeadSize bytes of an existing file whose
  // content differs, why it may not be replaced, or "" when it may.  Empty:
  // every file may be.
  std::function<std::string(std::string_view head)> refusal;
  // A file with other names (hard links) is replaced only when this is set:
  // the new file takes this name alone, and the others keep the old content.
  bool replaceLinkedFiles = false;
  // Neither replaced nor created.
  std::vector<ProtectedFile> protectedFiles;
};

struct ReplacementFailure {
  size_t file = 0;  // the index in the group
  // The errno value of what failed, or EPERM for a refusal.
  int error = 0;
  // Why, in words that follow "cannot write the source file 'PATH': ".
  std::string reason;
};

// Makes each file of `files` hold exactly its bytes, or none of them change.
//
// The folders of the files are locked for the whole run (an advisory lock
// on each folder, which replaceFiles takes exclusive and ReplacementLock
// shared): from the comparison with what is on disk to the last rename, so
// concurrent runs on the same files leave the group of one of them.  Under
// the lock, the temporary files of earlier runs that were killed before
// they renamed theirs are removed: their writer held the lock while they
// existed, so one found by the lock's holder is abandoned.
//
// A file that already holds its bytes is not touched, so its modification
// time stays.  Every other file gets its new bytes in a temporary file in
// its folder (".NAME.XXXXXX"), with the old file's permission bits, owner
// and group (as far as the process may set them); only when every one of
// them is complete are they renamed over the old files, in order.  Nothing
// is synced: the files can always be generated again (docs/performance.md).
// A file is never written in place: when no temporary file can be made
// beside it (a read-only folder, a full disk), the run fails and the file
// stays as it was.  A FIFO, a device or a folder at a path is refused
// without being opened, and so is an existing file that may not be
// written, that the policy refuses, or that is protected.
//
// Returns nothing on success; on failure, the first file that failed and
// why.  Then every file holds what it held before and no temporary file is
// left, unless the failure came between two renames (a rename in a folder
// where the temporary file could be made does not fail in practice).
// `unchanged`, when given, gets one entry for each file: whether it already
// held its bytes and was left as it was.
std::optional<ReplacementFailure> replaceFiles(const std::vector<FileReplacement>& files,
                                               const ReplacementPolicy& policy = {},
                                               std::vector<bool>* unchanged = nullptr);

// What replaceFiles would refuse of `paths` under `policy` before writing
// anything: a protected file, or an existing regular file that the policy's
// refusal or its other names (hard links) keep, as if each differed from
// its new bytes.  Paths that cannot be looked at are left to replaceFiles.
std::optional<ReplacementFailure> refusedReplacement(const std::vector<std::string>& paths,
                                                     const ReplacementPolicy& policy);

// One file replaced as replaceFiles replaces a group of one, with every
// existing file allowed.  Returns 0, or the errno value of what failed
// (EINVAL for a path that is not a regular file).  `unchanged`, when given,
// tells whether the file already held `bytes`.
int replaceFileContents(const std::string& path, const std::string& bytes,
                        bool* unchanged = nullptr);

// The lock that replaceFiles holds, taken to read a group of files as one:
// while it is held, no run replaces any of them.  Released when the object
// goes.  A folder that cannot be opened or locked (some network file
// systems have no such locks) is read without its lock.
class ReplacementLock {
 public:
  enum class Mode { kRead, kWrite };
  ReplacementLock(const std::vector<std::string>& paths, Mode mode);
  ~ReplacementLock();
  ReplacementLock(const ReplacementLock&) = delete;
  ReplacementLock& operator=(const ReplacementLock&) = delete;

  // Whether the folder holding `path` (each link followed) is locked.
  bool holds(const std::string& path) const;

 private:
  struct Folder {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    int descriptor = -1;
    bool locked = false;
  };
  std::vector<Folder> folders_;
};

// The path that `path` finally names once every symbolic link is followed;
// the last name need not exist.  0, or the errno value of what failed.
int followLinks(const std::string& path, std::string& target);

}  // namespace CCodeGenerator
