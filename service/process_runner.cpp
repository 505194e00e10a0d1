// runProcess: runs a program with an argument vector (never through a shell) and collects
// its standard output, with a deadline.
#include "service/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Passed to posix_spawnp so the child inherits this process's environment, including PATH for the
// program lookup.
extern char** environ;

namespace zendra::service {

Result<ProcessOutput, std::string> runProcess(const std::vector<std::string>& argv,
                                              std::chrono::milliseconds timeout, size_t maxOutput) {
  if (argv.empty()) return makeError(std::string("no program given"));
  int pipeFds[2];
  // Close-on-exec keeps both pipe ends out of the spawned program and any other child. The dup2
  // action below gives the child a descriptor 1 without that flag.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return makeError(std::string("pipe: ") + strerror(errno));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  // posix_spawnp takes non-const char pointers. The strings in argv outlive the call and are not
  // modified.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (spawned != 0) {
    ::close(pipeFds[0]);
    return makeError("cannot start " + argv[0] + ": " + strerror(spawned));
  }

  ProcessOutput output;
  std::string failure;
  // The deadline is fixed once. Each poll waits only for the time still left, so many slow pieces
  // of output cannot stretch the total beyond the timeout.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  char buffer[16384];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      failure = argv[0] + " took too long";
      break;
    }
    pollfd fd{pipeFds[0], POLLIN, 0};
    const int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // A poll timeout loops back to the deadline check, which ends the loop.
    if (ready <= 0) continue;  // the deadline check above ends the loop
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the child closed its output. A read error other than EINTR also stops reading,
    // and the exit status is then reported as usual.
    if (n <= 0) break;  // end of output
    // The size is checked before appending, so standardOutput never grows past maxOutput.
    if (output.standardOutput.size() + size_t(n) > maxOutput) {
      failure = argv[0] + " wrote too much";
      break;
    }
    output.standardOutput.append(buffer, size_t(n));
  }
  ::close(pipeFds[0]);
  // The child is killed only after a timeout or excess output. In every case waitpid then reaps
  // it, so no zombie remains.
  if (!failure.empty()) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!failure.empty()) return makeError(failure);
  // A child ended by a signal reports -1.
  output.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

}  // namespace zendra::service
