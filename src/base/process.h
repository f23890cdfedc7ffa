#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace quillpress {

// How to run a program (POSIX systems).
struct ProcessRequest {
  // The program and its arguments; a program name without "/" is looked up in PATH.
  std::vector<std::string> argv;
  std::string workingDir;  // empty: the current folder
  // Changes to this process's environment for the child: removed first, then set.
  std::vector<std::string> unset;
  std::vector<std::pair<std::string, std::string>> set;
  // Whether stdout and stderr are collected (otherwise they go to /dev/null), and whether stderr
  // joins stdout in the order written.
  bool capture = false;
  bool mergeErrors = false;
  // Run as this user (with no supplementary groups) when started by root; -1 keeps the user.
  int user = -1;
  // The child is killed when it runs longer than this.
  std::chrono::milliseconds timeout{60'000};
};

struct ProcessOutcome {
  bool started = false;
  bool timedOut = false;
  int exitCode = -1;  // -1 unless the program exited by itself
  std::string out;
  std::string err;
};

// Runs the program with stdin from /dev/null and waits for it, or kills it at the timeout. Never
// throws for the program's failures: they show in the outcome.
ProcessOutcome RunProcess(const ProcessRequest& request);

}  // namespace quillpress
