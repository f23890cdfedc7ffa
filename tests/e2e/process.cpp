#include "process.h"

#include <sys/socket.h>
#include <sys/un.h>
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
  request.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
  if (options.display == Display::kNone) {
    request.set.emplace_back("QT_QPA_PLATFORM", "offscreen");
  } else {
    request.unset.push_back("QT_QPA_PLATFORM");
  }
  for (const auto& [name, value] : options.environment) {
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
  result.exitCode = outcome.started ? outcome.exitCode : 127;
  result.timedOut = outcome.timedOut;
  result.out = outcome.out;
  result.err = outcome.err;
  return result;
}

ListeningSocket::ListeningSocket(const std::string& path) {
  fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd_, 1) != 0) {
    throw std::runtime_error("cannot listen at " + path);
  }
}

ListeningSocket::~ListeningSocket() {
  if (fd_ >= 0) ::close(fd_);
}

bool QtWaylandPluginMissing() {
  std::error_code ignored;
  for (const auto& entry :
       std::filesystem::directory_iterator(QUILLPRESS_QT_PLUGINS "/platforms", ignored)) {
    if (entry.path().filename().string().rfind("libqwayland", 0) == 0) return false;
  }
  return true;
}

std::string CopyProgramInto(const std::string& folder) {
  const auto copy = std::filesystem::path(folder) / "quillpress";
  std::filesystem::copy_file(QUILLPRESS_EXE, copy,
                             std::filesystem::copy_options::overwrite_existing);
  return copy.string();
}

}  // namespace quillpress::testing
