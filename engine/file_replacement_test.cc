#include "engine/file_replacement.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/program_run.h"
#include "testsupport/refusing_writes.h"

namespace CCodeGenerator {
namespace {

using orvek_testing::readBytes;
using orvek_testing::ScratchFolder;

// The struct starts zeroed, so after a failed stat the expectation is reported and the caller
// still gets defined values.
struct stat statusOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status;
}

// The umask can only be read by setting it, so it is set to 0 for a moment and put back at once.
mode_t currentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

TEST(FileReplacementTest, NewAndExistingFilesGetExactlyTheBytesAndKeepTheirMode) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string fresh = folder.file("fresh.c");
  ASSERT_EQ(replaceFileContents(fresh, "a\r\nb\r\n"), 0);
  EXPECT_EQ(readBytes(fresh), "a\r\nb\r\n");
  // With a umask of 022, for example, 0666 & ~022 gives 0644.
  EXPECT_EQ(statusOf(fresh).st_mode & 07777, 0666 & ~currentUmask());

  const std::string existing = folder.file("existing.c");
  // The old text is longer than the new one, so any leftover tail would show in the comparison.
  folder.write("existing.c", "an older and much longer text than the new one\n");
  ASSERT_EQ(::chmod(existing.c_str(), 0640), 0);
  ASSERT_EQ(replaceFileContents(existing, "new\n"), 0);
  EXPECT_EQ(readBytes(existing), "new\n");
  EXPECT_EQ(statusOf(existing).st_mode & 07777, 0640u);
  // No temporary file is left behind.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"existing.c", "fresh.c"}));
}

TEST(FileReplacementTest, IdenticalContentLeavesTheFileAndItsTimeAlone) {
  const ScratchFolder folder;
  const std::string path = folder.file("same.c");
  folder.write("same.c", "int x;\r\n");
  const struct timespec past[2] = {{946684800, 0}, {946684800, 0}};  // 1 January 2000
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
  // A rename would put another inode at this path, so an equal inode shows that the file was not
  // replaced.
  const ino_t inode = statusOf(path).st_ino;

  ASSERT_EQ(replaceFileContents(path, "int x;\r\n"), 0);
  EXPECT_EQ(statusOf(path).st_mtime, 946684800);
  EXPECT_EQ(statusOf(path).st_ino, inode);

  // This text is as long as the old one, so the size check cannot tell them apart and the bytes
  // themselves must be compared.
  ASSERT_EQ(replaceFileContents(path, "int y;\r\n"), 0);
  EXPECT_EQ(readBytes(path), "int y;\r\n");
  EXPECT_NE(statusOf(path).st_mtime, 946684800);
}

// A file written in pieces is compared with the one on disk a chunk at a
// time: a difference anywhere, also past the first mebibyte or where one
// piece meets the next, replaces it; the same bytes leave it alone.
TEST(FileReplacementTest, PiecesAreComparedWithTheFileAcrossChunksAndPieceBoundaries) {
  const std::string big(size_t(3) << 20, 'x');  // three chunks
  const std::string on = std::string(big) + "tail\n";
  struct Case {
    const char* name;
    std::vector<std::string_view> pieces;
    bool unchanged;
  };
  const std::vector<Case> cases = {
      {"same bytes in pieces",
       {std::string_view(big).substr(0, 5), "", std::string_view(big).substr(5), "tail\n"},
       true},
      {"same bytes in one piece", {on}, true},
      {"a byte past the first chunk",
       {std::string_view(big).substr(0, (size_t(1) << 20) + 7), "y",
        std::string_view(big).substr((size_t(1) << 20) + 8), "tail\n"},
       false},
      {"a byte where two pieces meet", {big, "Tail\n"}, false},
      {"the last byte", {big, "tail", "!"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchFolder folder;
    const std::string path = folder.file("big.c");
    folder.write("big.c", on);
    const ino_t inode = statusOf(path).st_ino;
    std::vector<bool> unchanged;
    ASSERT_FALSE(replaceFiles({FileReplacement(path, c.pieces)}, {}, &unchanged).has_value());
    ASSERT_EQ(unchanged.size(), 1u);
    EXPECT_EQ(unchanged[0], c.unchanged);
    EXPECT_EQ(statusOf(path).st_ino == inode, c.unchanged);
    std::string expected;
    for (const std::string_view piece : c.pieces)
      expected += piece;
    EXPECT_TRUE(readBytes(path) == expected);  // not printed: megabytes
  }
}

TEST(FileReplacementTest, ALinkIsFollowedAndItsTargetReplaced) {
  const ScratchFolder folder;
  std::filesystem::create_directory(folder.file("real"));
  folder.write("real/code.c", "old\n");
  std::filesystem::create_symlink("real/code.c", folder.file("code.c"));
  std::filesystem::create_symlink("code.c", folder.file("again.c"));  // a link to a link

  // Two hops are followed here, again.c to code.c to real/code.c, each relative link being
  // resolved from the folder that holds it.
  ASSERT_EQ(replaceFileContents(folder.file("again.c"), "new\n"), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(folder.file("again.c")));
  EXPECT_TRUE(std::filesystem::is_symlink(folder.file("code.c")));
  EXPECT_EQ(readBytes(folder.file("real/code.c")), "new\n");
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"again.c", "code.c", "real"}));
}

TEST(FileReplacementTest, WhatCannotBeWrittenFailsAndStaysAsItWas) {
  const ScratchFolder folder;
  std::filesystem::create_directory(folder.file("taken.c"));
  EXPECT_EQ(replaceFileContents(folder.file("missing/x.c"), "new\n"), ENOENT);
  EXPECT_EQ(replaceFileContents(folder.file("taken.c"), "new\n"), EISDIR);

  folder.write("readonly.c", "old\n");
  const orvek_testing::RefusingWrites readOnly(folder.file("readonly.c"));
  if (!readOnly.active())
    GTEST_SKIP() << readOnly.whyNot();
  // The permission bits refuse a user, the immutable flag the super-user.
  EXPECT_EQ(replaceFileContents(folder.file("readonly.c"), "new\n"),
            ::geteuid() == 0 ? EPERM : EACCES);
  EXPECT_EQ(readBytes(folder.file("readonly.c")), "old\n");
}

// Runs the replacement in a child process that may write files of at most
// 4096 bytes, so that writing 64 KiB fails half-way: with SIGXFSZ ignored the
// write reports EFBIG; with its default action the process is killed there.
int replaceInLimitedChild(const std::string& path, bool killed) {
  // The limits are lowered in the child alone, since an unprivileged process cannot raise a hard
  // limit again.
  const pid_t child = ::fork();
  if (child == 0) {
    const struct rlimit limit = {4096, 4096};
    // The default action of SIGXFSZ dumps core, and a zero limit keeps a core file from being
    // written.
    const struct rlimit noCore = {0, 0};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
    // The first 4096 bytes fit and the next write fails, which exits with 0 when the signal is
    // ignored.
    const int error = replaceFileContents(path, std::string(65536, 'n'));
    ::_exit(error == EFBIG ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // This is the raw wait status, which callers take apart with WIFEXITED or WIFSIGNALED.
  return status;
}

TEST(FileReplacementTest, AWriteThatFailsHalfWayLeavesTheOldBytes) {
  const ScratchFolder folder;
  const std::string old(3000, 'o');
  folder.write("big.c", old);

  const int failed = replaceInLimitedChild(folder.file("big.c"), false);
  EXPECT_TRUE(WIFEXITED(failed) && WEXITSTATUS(failed) == 0) << "status " << failed;
  EXPECT_EQ(readBytes(folder.file("big.c")), old);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"big.c"}));

  const int killed = replaceInLimitedChild(folder.file("big.c"), true);
  EXPECT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGXFSZ) << "status " << killed;
  // A killed child does not reach the unlink of its temporary file, so only the old bytes are
  // checked here and not the folder's names.
  EXPECT_EQ(readBytes(folder.file("big.c")), old);
}

// Where no temporary file can be made beside an existing file (a folder
// that refuses new files, even to the super-user), the file is not written
// in place: the run fails and the file keeps its bytes.
TEST(FileReplacementTest, AFileWhoseFolderTakesNoNewFileIsLeftAsItWas) {
  const ScratchFolder folder;
  const std::string path = folder.file("kept.c");
  const std::string old = std::string(30000, 'o') + "\n";
  folder.write("kept.c", old);
  const orvek_testing::RefusingWrites refusing(folder.path());
  if (!refusing.active())
    GTEST_SKIP() << refusing.whyNot();

  EXPECT_NE(replaceFileContents(path, std::string(60000, 'n')), 0);
  const std::optional<ReplacementFailure> failure = replaceFiles({{path, "new\n"}});
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->reason.substr(0, 45), "no temporary file can be made in its folder (");
  EXPECT_NE(failure->reason.find("), and a file is never rewritten in place; it is left as it was"),
            std::string::npos)
      << failure->reason;
  EXPECT_EQ(readBytes(path), old);
}

// A full disk: writing the temporary file fails, the old file stays whole
// and the temporary file goes.
TEST(FileReplacementTest, AFullFileSystemLeavesTheOldFileAndNoTemporaryFile) {
  const ScratchFolder folder;
  const orvek_testing::SmallFileSystem small(folder.path(), 64);
  if (!small.mounted())
    GTEST_SKIP() << small.whyNot();
  const std::string old = std::string(30000, 'o') + "\n";
  folder.write("source.c", old);
  ASSERT_TRUE(small.fill("filler"));

  EXPECT_EQ(replaceFileContents(folder.file("source.c"), std::string(61440, 'n')), ENOSPC);
  EXPECT_EQ(readBytes(folder.file("source.c")), old);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"filler", "source.c"}));
}

// A run killed between making its temporary file and renaming it leaves the
// file behind; the next run that writes the same file removes it, and only
// names of exactly that form.
TEST(FileReplacementTest, TheTemporaryFilesOfKilledRunsAreRemoved) {
  const ScratchFolder folder;
  for (const char* name :
       {".x.c.AbC123", ".x.c.zz9zz9", ".x.c.toolong7", "x.c.AbC123", ".y.c.AbC123", ".x.c.ab-123"})
    folder.write(name, "left");
  ASSERT_EQ(replaceFileContents(folder.file("x.c"), "new\n"), 0);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{".x.c.ab-123", ".x.c.toolong7", ".y.c.AbC123",
                                                      "x.c", "x.c.AbC123"}));

  // Of a group, those of every file, also in another folder.
  const ScratchFolder group;
  std::filesystem::create_directory(group.file("sub"));
  for (const char* name : {".x.c.AbC123", ".x.h.Zz0Zz0", ".y.c.AbC123", "sub/.z.h.q1w2e3"})
    group.write(name, "left");
  ASSERT_FALSE(replaceFiles(
      {{group.file("x.c"), "c\n"}, {group.file("x.h"), "h\n"}, {group.file("sub/z.h"), "z\n"}},
      ReplacementPolicy{}));
  EXPECT_EQ(group.names(), (std::vector<std::string>{".y.c.AbC123", "sub", "x.c", "x.h"}));
  EXPECT_FALSE(std::filesystem::exists(group.file("sub/.z.h.q1w2e3")));
}

// A reader's lock (--check) keeps writers out until it is released, so that
// it reads a source and header of one run.
TEST(FileReplacementTest, AWriterWaitsWhileAReaderHoldsTheLock) {
  const ScratchFolder folder;
  folder.write("x.c", "old\n");
  std::optional<ReplacementLock> reading(
      std::in_place, std::vector<std::string>{folder.file("x.c")}, ReplacementLock::Mode::kRead);
  ASSERT_TRUE(reading->holds(folder.file("x.c")));
  const pid_t child = ::fork();
  if (child == 0) {
    // Another process, as another run is: without the reader's descriptor,
    // which holds its lock.
    ::close_range(3, ~0u, 0);
    ::_exit(replaceFileContents(folder.file("x.c"), "new\n") == 0 ? 0 : 1);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the writer did not wait";
  EXPECT_EQ(readBytes(folder.file("x.c")), "old\n");
  reading.reset();
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(readBytes(folder.file("x.c")), "new\n");
}

// A FIFO or a device at the path is refused at once: opening a FIFO for
// writing would wait for a reader for ever.  The child ends itself after
// five seconds, so that a wait shows as a failure.
TEST(FileReplacementTest, AFifoOrADeviceIsRefusedWithoutWaiting) {
  const ScratchFolder folder;
  ASSERT_EQ(::mkfifo(folder.file("pipe.c").c_str(), 0600), 0);
  for (const std::string& path : {folder.file("pipe.c"), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    const pid_t child = ::fork();
    if (child == 0) {
      ::alarm(5);
      const std::optional<ReplacementFailure> failure = replaceFiles({{path, "new\n"}});
      ::_exit(failure && failure->error == EINVAL ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  const std::optional<ReplacementFailure> failure = replaceFiles({{folder.file("pipe.c"), "x"}});
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->reason, "it is a FIFO, not a regular file");
}

// The new file belongs to whom the old one did (as far as the process may
// give it away: the super-user may).
TEST(FileReplacementTest, AReplacedFileKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "only the super-user may give a file to another user";
  const ScratchFolder folder;
  folder.write("owned.c", "old\n");
  ASSERT_EQ(::chown(folder.file("owned.c").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(folder.file("owned.c").c_str(), 0640), 0);
  ASSERT_EQ(replaceFileContents(folder.file("owned.c"), "new\n"), 0);
  const struct stat status = statusOf(folder.file("owned.c"));
  EXPECT_EQ(status.st_uid, 65534u);
  EXPECT_EQ(status.st_gid, 65534u);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(readBytes(folder.file("owned.c")), "new\n");
}

// A new file can take only the name it replaces: the other names of a file
// with hard links would keep the old content, so it is replaced only when
// that is allowed.
TEST(FileReplacementTest, AFileWithOtherNamesIsReplacedOnlyWhenAllowed) {
  const ScratchFolder folder;
  folder.write("x.c", "old\n");
  ASSERT_EQ(::link(folder.file("x.c").c_str(), folder.file("other.c").c_str()), 0);
  const std::optional<ReplacementFailure> refused = replaceFiles({{folder.file("x.c"), "new\n"}});
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->reason, "it has 1 other name (hard links), which would keep the old content");
  EXPECT_EQ(readBytes(folder.file("x.c")), "old\n");

  ReplacementPolicy allowed;
  allowed.replaceLinkedFiles = true;
  EXPECT_FALSE(replaceFiles({{folder.file("x.c"), "new\n"}}, allowed).has_value());
  EXPECT_EQ(readBytes(folder.file("x.c")), "new\n");
  EXPECT_EQ(readBytes(folder.file("other.c")), "old\n");
}

}  // namespace
}  // namespace CCodeGenerator
