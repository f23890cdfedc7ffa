#include "process.h"

#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "base/process.h"

namespace quillpress::testing {

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDir, const RunOptions& options) {
  ProcessRequest request;
  request.argv.push_back(program);
  request.argv.insert(request.argv.end(), args.begin(), args.end());
  request.workingDir = workingDir;
  // Cleared for kOwn too, so that a display of the tester's desktop is not inherited in place of
  // the one xvfb-run makes.
  request.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
  if (options.display == Display::kNone) {
    request.set.emplace_back("QT_QPA_PLATFORM", "offscreen");
  } else {
    request.unset.push_back("QT_QPA_PLATFORM");
  }
  for (const auto& [name, value] : options.environment) {
    // A variable the caller names replaces one set above, so each name stands in the list once: a
    // QT_QPA_PLATFORM from the options displaces "offscreen".
    std::erase_if(request.set, [&name](const auto& variable) { return variable.first == name; });
    request.set.emplace_back(name, value);
  }
  request.capture = true;
  constexpr int kNobody = 65534;
  if (options.user == User::kNobody) request.user = kNobody;
  // A child that hangs (waiting for a display or an answer, say) fails its test instead of
  // holding up the whole run.
  request.timeout = options.timeout;
  const ProcessOutcome outcome = RunProcess(request);
  ProcessResult result;
  // 127 is also what the child in RunOnTerminal exits with when it cannot start the program.
  result.exitCode = outcome.started ? outcome.exitCode : 127;
  result.timedOut = outcome.timedOut;
  result.out = outcome.out;
  result.err = outcome.err;
  return result;
}

ProcessResult RunOnTerminal(const std::string& program, const std::vector<std::string>& args,
                            const std::string& workingDir, const std::string& typed,
                            Display display) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> arguments{program};
  arguments.insert(arguments.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view text(*variable);
    const std::string_view name = text.substr(0, text.find('='));
    if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM") {
      variables.emplace_back(text);
    }
  }
  if (display == Display::kNone) variables.emplace_back("QT_QPA_PLATFORM=offscreen");
  std::vector<char*> envp;
  for (std::string& variable : variables)
    envp.push_back(variable.data());
  envp.push_back(nullptr);

  ProcessResult result;
  int terminal = -1;
  const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child < 0) return result;
  if (child == 0) {
    if (::chdir(workingDir.c_str()) == 0) ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  if (!typed.empty() && ::write(terminal, typed.data(), typed.size()) < 0) result.err = "not typed";
  // The terminal reports an error once the child and its descendants have closed it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  char buffer[4096];
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{terminal, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    const ssize_t got = ::read(terminal, buffer, sizeof buffer);
    if (got <= 0) break;
    result.out.append(buffer, static_cast<std::size_t>(got));
  }
  int status = 0;
  if (std::chrono::steady_clock::now() >= deadline) {
    result.timedOut = true;
    ::kill(child, SIGKILL);
  }
  ::waitpid(child, &status, 0);
  ::close(terminal);
  if (!result.timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

ListeningSocket::ListeningSocket(const std::string& path) {
  fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  // The kernel queues a connection without an accept, so a client can connect but gets no answer.
  // bind creates the file at `path` and fails if one is there.
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd_, 1) != 0) {
    throw std::runtime_error("cannot listen at " + path);
  }
}

ListeningSocket::~ListeningSocket() {
  if (fd_ >= 0) ::close(fd_);
}

std::vector<std::string> XvfbRunOptions() {
  // The numbers run from 100 to 5090 in steps of ten: process 1234 gives 234 * 10 + 100 = 2440.
  return {"-a", "-n", std::to_string(100 + ::getpid() % 500 * 10)};
}

bool QtWaylandPluginMissing() {
  std::error_code ignored;
  // With the error code given, a folder that cannot be opened yields an empty loop, and the plugin
  // counts as missing.
  for (const auto& entry :
       std::filesystem::directory_iterator(QUILLPRESS_QT_PLUGINS "/platforms", ignored)) {
    if (entry.path().filename().string().rfind("libqwayland", 0) == 0) return false;
  }
  return true;
}

std::string CopyProgramInto(const std::string& folder, bool withWindowModule) {
  const auto copy = std::filesystem::path(folder) / "quillpress";
  std::filesystem::copy_file(QUILLPRESS_EXE, copy,
                             std::filesystem::copy_options::overwrite_existing);
  // The window's module beside it, as in the build folder.
  const std::filesystem::path module = QUILLPRESS_FRONT_END;
  if (withWindowModule && !module.empty()) {
    std::filesystem::copy_file(module, std::filesystem::path(folder) / module.filename(),
                               std::filesystem::copy_options::overwrite_existing);
  }
  return copy.string();
}

}  // namespace quillpress::testing
