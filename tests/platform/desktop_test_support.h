#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the tests of the desktop entry share: a reader of desktop files that follows the format's
// own rules (written apart from the code under test, so that each checks the other), and
// environment and process helpers.
namespace quillpress::testing {

// Sets (or, with nullopt, unsets) an environment variable for the life of the object, then puts
// back what was there before.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

// The raw value of `key` in the group `group` (by default [Desktop Entry]) of a desktop file's
// text, as written in the file; nullopt when the key is not there.
std::optional<std::string> DesktopEntryValue(std::string_view text, std::string_view key,
                                             std::string_view group = "Desktop Entry");

// Turns a raw Exec value into the argument vector a launcher runs for `files`: string escapes
// undone, then the command line split and unquoted, then an argument %F replaced by the files, %f
// by the first and %% by %. Malformed input (an unclosed quote, a reserved character outside
// quotes, an unknown field code) fails the current test.
std::vector<std::string> ExpandExec(std::string_view rawExec,
                                    const std::vector<std::string>& files);
std::vector<std::string> ExpandExec(std::string_view rawExec, const std::string& file);

// The full path of `program` as found in PATH; empty when it is not there.
std::string FindInPath(const std::string& program);

// Runs `argv` (argv[0] a path) with stdin on /dev/null and stdout and stderr into `outputFile`,
// with the current environment less `unset` plus `set` ("NAME=value"), and waits for it. Returns
// the exit code, or -1 when it did not start or ended by a signal.
int RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& unset,
               const std::vector<std::string>& set, const std::string& outputFile);

}  // namespace quillpress::testing
