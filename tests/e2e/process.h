#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace quillpress::testing {

struct ProcessResult {
  int exitCode = -1;      // -1 when the process did not exit normally
  bool timedOut = false;  // killed at RunOptions::timeout
  std::string out;
  std::string err;
};

// Whether the program may reach a display. kNone: DISPLAY and WAYLAND_DISPLAY unset and
// QT_QPA_PLATFORM=offscreen. kOwn: QT_QPA_PLATFORM unset, so that a program that brings its own
// display (xvfb-run) hands it on.
enum class Display { kNone, kOwn };

// Who the program runs as. kNobody: when the test runs as root, the program runs as the user
// "nobody", so that permission bits stop it as they would stop anyone else.
enum class User { kSame, kNobody };

struct RunOptions {
  Display display = Display::kNone;
  User user = User::kSame;
  // Set in the program's environment after the display variables.
  std::vector<std::pair<std::string, std::string>> environment;
  // How long the program may run before it is killed.
  std::chrono::milliseconds timeout{60'000};
};

// Runs `program` with `args` in `workingDir`, stdin from /dev/null. Waits for it and collects
// its output.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDir, const RunOptions& options = {});

// Runs `program` as RunProgram does (without a display, or with kOwn on the one it brings), but on
// a terminal of its own (a pseudo-terminal for stdin, stdout and stderr), with `typed` typed
// ahead: the terminal keeps it until the program reads. `out` is everything the terminal showed,
// echo included.
ProcessResult RunOnTerminal(const std::string& program, const std::vector<std::string>& args,
                            const std::string& workingDir, const std::string& typed,
                            Display display = Display::kNone);

// A Unix socket bound and listening at `path` while the object lives: a display server's
// address that nobody serves.
class ListeningSocket {
 public:
  explicit ListeningSocket(const std::string& path);
  ~ListeningSocket();
  ListeningSocket(const ListeningSocket&) = delete;
  ListeningSocket& operator=(const ListeningSocket&) = delete;

 private:
  int fd_ = -1;
};

// The options of xvfb-run that choose a free server number, searched from one of this process's
// own, so that runs side by side seldom race for one.
std::vector<std::string> XvfbRunOptions();

// Whether the Qt this program was built with lacks its Wayland platform plugin.
bool QtWaylandPluginMissing();

// Copies the built quillpress into `folder`, so that its settings file and entity list are
// private to the test, with the module of its window (which it loads when it has something to
// show on a display) when asked and the build has one. Returns the copy's path.
std::string CopyProgramInto(const std::string& folder, bool withWindowModule = false);

}  // namespace quillpress::testing
