/*
 * Starts another program, waits for it until a deadline and reports whether it started, how it
 * ended and, when asked, what it wrote. The argument and environment arrays are built before the
 * fork, so that the child allocates nothing before exec. An errno arriving on a close-on-exec pipe
 * tells the parent that exec failed. After that, one loop drains the output pipes and checks on
 * the child until both are finished or the time is up.
 */
#include "base/process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace quillpress {

namespace {

// The child's environment: this process's, less `unset` and what `set` replaces, plus `set`.
std::vector<std::string> ChildEnvironment(const ProcessRequest& request) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    // An entry without '=' makes find return npos, so the whole entry counts as its name.
    const std::string_view name = variable.substr(0, variable.find('='));
    bool dropped = false;
    for (const std::string& drop : request.unset)
      dropped = dropped || name == drop;
    for (const auto& [setName, value] : request.set)
      dropped = dropped || name == setName;
    if (!dropped) environment.emplace_back(variable);
  }
  // Added after the filter, so a name in both `unset` and `set` ends up set.
  for (const auto& [name, value] : request.set)
    environment.push_back(name + "=" + value);
  return environment;
}

// The pointers borrow the strings' own buffers, so `strings` must outlive them unchanged; exec
// needs the closing null.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings)
    pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child, between fork and exec: only calls that are safe there.
// A program that cannot be started reports its errno through `failFd` (closed by a successful
// exec).
[[noreturn]] void StartChild(const ProcessRequest& request, int outFd, int errFd, int failFd,
                             char** argv, char** envp) {
  // Descriptor 1 is placed before 2, because mergeErrors copies whatever 1 refers to by then.
  const int nullFd = ::open("/dev/null", O_RDWR);
  ::dup2(nullFd, 0);
  ::dup2(outFd >= 0 ? outFd : nullFd, 1);
  ::dup2(request.mergeErrors ? 1 : (errFd >= 0 ? errFd : nullFd), 2);
  // Groups go first: once setuid has given up root, they could no longer be changed. A failure
  // here writes nothing to failFd, so the parent sees a started program with exit code 125.
  if (request.user >= 0 && ::geteuid() == 0) {
    const auto id = static_cast<uid_t>(request.user);
    if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0) ::_exit(125);
  }
  if (!request.workingDir.empty() && ::chdir(request.workingDir.c_str()) != 0) ::_exit(126);
  ::execvpe(argv[0], argv, envp);
  const int error = errno;
  (void)!::write(failFd, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

ProcessOutcome RunProcess(const ProcessRequest& request) {
  ProcessOutcome outcome;
  if (request.argv.empty()) return outcome;
  std::vector<std::string> args = request.argv;
  std::vector<std::string> environment = ChildEnvironment(request);
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(environment);

  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  if (request.capture && (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0)) {
    return outcome;
  }
  int failPipe[2] = {-1, -1};
  if (::pipe2(failPipe, O_CLOEXEC) != 0) return outcome;
  const pid_t child = ::fork();
  if (child == 0) {
    StartChild(request, outPipe[1], errPipe[1], failPipe[1], argv.data(), envp.data());
  }
  // The parent's write ends must go, or its reads would never reach end of file.
  for (int fd : {outPipe[1], errPipe[1], failPipe[1]}) {
    if (fd >= 0) ::close(fd);
  }
  int execError = 0;
  const bool execFailed =
      child > 0 && ::read(failPipe[0], &execError, sizeof execError) == sizeof execError;
  ::close(failPipe[0]);
  if (child < 0 || execFailed) {
    for (int fd : {outPipe[0], errPipe[0]}) {
      if (fd >= 0) ::close(fd);
    }
    // Reaps the failed child, so that no zombie stays behind.
    if (execFailed) {
      while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    return outcome;
  }
  outcome.started = true;

  // Collect the output while waiting, so that a child that writes much never blocks on a full
  // pipe; kill it at the deadline.
  const auto deadline = std::chrono::steady_clock::now() + request.timeout;
  // Without capture both descriptors are -1, which poll skips and the loop takes as closed.
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&outcome.out, &outcome.err};
  int status = 0;
  bool exited = false;
  for (;;) {
    if (!exited) {
      const pid_t ended = ::waitpid(child, &status, WNOHANG);
      exited = ended == child || (ended < 0 && errno != EINTR);
    }
    const bool pipesOpen = fds[0].fd >= 0 || fds[1].fd >= 0;
    // A child that has ended may have left output in the pipes, so reading goes on until they
    // close.
    if (exited && !pipesOpen) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(child, SIGKILL);
      if (!exited) {
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
      }
      outcome.timedOut = true;
      break;
    }
    if (!pipesOpen) {
      ::usleep(2000);
      continue;
    }
    // Wake up now and then to see whether the child has ended.
    if (::poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 20))) < 0 &&
        errno != EINTR) {
      break;
    }
    for (int k = 0; k < 2; ++k) {
      // A hangup can come without POLLIN; the read then returns 0 and the pipe is closed below.
      if (fds[k].fd < 0 || (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      char buffer[65536];
      const ssize_t got = ::read(fds[k].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[k]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(fds[k].fd);
        fds[k].fd = -1;
      }
    }
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) ::close(fd.fd);
  }
  // An exit with 3 gives 3; death by a signal or a timeout gives -1.
  outcome.exitCode = !outcome.timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

}  // namespace quillpress
