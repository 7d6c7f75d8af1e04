#include "host/verify/compiler_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace OrvekHost {

CompilerRun runCompiler(const std::vector<std::string>& arguments,
                        const std::string& workingDirectory) {
  CompilerRun run;
  if (arguments.empty()) {
    run.error = EINVAL;
    return run;
  }
  int output[2];
  if (pipe2(output, O_CLOEXEC) != 0) {
    run.error = errno;
    return run;
  }
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  posix_spawn_file_actions_adddup2(&actions, output[1], 2);
  if (!workingDirectory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);
  if (spawned != 0) {
    close(output[0]);
    run.error = spawned;
    return run;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(output[0], buffer, sizeof buffer);
    if (got > 0) {
      run.output.append(buffer, static_cast<size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(output[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  run.started = true;
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // posix_spawnp reports a program that does not exist through the child
  // on some systems: it exits with 127 before printing anything.
  if (run.exitStatus == 127 && run.output.empty()) {
    run.started = false;
    run.error = ENOENT;
  }
  return run;
}

}  // namespace OrvekHost
