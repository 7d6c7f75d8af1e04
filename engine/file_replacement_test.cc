/*
 * Runs replaceFileContents on real files in scratch folders and checks its return value together
 * with the bytes, mode, time, inode and folder listing left behind. The half-way failure runs in a
 * forked child, because the lowered file-size limit and the SIGXFSZ setting would otherwise apply
 * to the test process itself.
 */
#include "engine/file_replacement.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "testsupport/program_run.h"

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
  // A missing folder gives ENOENT from stat just as a new file does, so the error returned here
  // comes from creating the temporary file.
  EXPECT_EQ(replaceFileContents(folder.file("missing/x.c"), "new\n"), ENOENT);
  EXPECT_EQ(replaceFileContents(folder.file("taken.c"), "new\n"), EISDIR);

  if (::geteuid() == 0) {
    GTEST_SKIP() << "permissions do not bind the super-user";
  }
  folder.write("readonly.c", "old\n");
  ASSERT_EQ(::chmod(folder.file("readonly.c").c_str(), 0444), 0);
  // The folder itself is writable and a rename would succeed, so EACCES comes from the explicit
  // access check on the file.
  EXPECT_EQ(replaceFileContents(folder.file("readonly.c"), "new\n"), EACCES);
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

}  // namespace
}  // namespace CCodeGenerator
