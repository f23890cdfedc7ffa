/*
 * Reads desktop files the way a launcher would, and gives the tests control over the environment
 * and child processes. A test takes a raw value from DesktopEntryValue and hands it to ExpandExec,
 * which undoes the string escapes, splits the line into arguments and then fills in the field
 * codes, in that order. Malformed input is recorded as a test failure without stopping the parse,
 * so a result still comes back.
 */
#include "desktop_test_support.h"

#include "base/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

extern char** environ;

namespace quillpress::testing {

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
  // Copied before the change below, which may invalidate the pointer from getenv. An unset
  // variable leaves saved_ without a value, while an empty one is saved as an empty string, so the
  // destructor can restore either state.
  if (const char* old = std::getenv(name)) saved_ = old;
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (saved_) {
    ::setenv(name_.c_str(), saved_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

std::optional<std::string> DesktopEntryValue(std::string_view text, std::string_view key,
                                             std::string_view group) {
  bool inGroup = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.front() == '[') {
      // The length is compared first, so a longer group name with the same beginning does not
      // match: "[Desktop Entry]" has 15 characters, 13 for the name and 2 for the brackets.
      inGroup = line.size() == group.size() + 2 && line.substr(1, group.size()) == group &&
                line.back() == ']';
      continue;
    }
    if (!inGroup) continue;
    // The first '=' separates key and value, so the value may hold more of them. Spaces around it
    // are dropped, but those at the end of the value stay.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view name = line.substr(0, equals);
    while (!name.empty() && name.back() == ' ')
      name.remove_suffix(1);
    if (name != key) continue;
    std::string_view value = line.substr(equals + 1);
    while (!value.empty() && value.front() == ' ')
      value.remove_prefix(1);
    return std::string(value);
  }
  return std::nullopt;
}

namespace {

// The escapes of a string value: \s \n \t \r \\. Any other backslash stays for the next stage.
std::string UnescapeString(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char next = value[i + 1];
      const char* replacement = next == 's'    ? " "
                                : next == 'n'  ? "\n"
                                : next == 't'  ? "\t"
                                : next == 'r'  ? "\r"
                                : next == '\\' ? "\\"
                                               : nullptr;
      if (replacement != nullptr) {
        out += replacement;
        // Skips the second character of the pair, so that it cannot start another escape: two
        // backslashes and an n give a backslash and an n, not a newline.
        ++i;
        continue;
      }
    }
    out += value[i];
  }
  return out;
}

// '%' is not in the list, since field codes stand outside quotes.
bool IsReservedInExec(char c) {
  return std::strchr(" \t\n\"'\\><~|&;$*?#`()", c) != nullptr;
}

std::vector<std::string> SplitExec(const std::string& command) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  while (i < command.size()) {
    if (command[i] == ' ') {
      ++i;
      continue;
    }
    // A pair of quotes with nothing between them still yields an argument, an empty one.
    std::string argument;
    if (command[i] == '"') {
      bool closed = false;
      for (++i; i < command.size();) {
        const char c = command[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // Inside quotes a backslash escapes just these four characters; before any other it is
        // kept as ordinary text.
        if (c == '\\' && i < command.size() && std::strchr("\"`$\\", command[i]) != nullptr) {
          argument += command[i++];
          continue;
        }
        argument += c;
      }
      EXPECT_TRUE(closed) << "unclosed quote in: " << command;
      EXPECT_TRUE(i == command.size() || command[i] == ' ') << "text after a quote: " << command;
    } else {
      for (; i < command.size() && command[i] != ' '; ++i) {
        EXPECT_FALSE(IsReservedInExec(command[i]))
            << "unquoted reserved character '" << command[i] << "' in: " << command;
        argument += command[i];
      }
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

// Works on one argument after splitting, so a file name with spaces stays in one piece. "100%%"
// gives "100%", and a lone '%' at the end is reported as a failure.
std::string ExpandFieldCodes(const std::string& argument, const std::string& file) {
  std::string out;
  for (std::size_t i = 0; i < argument.size(); ++i) {
    if (argument[i] != '%') {
      out += argument[i];
      continue;
    }
    const char code = i + 1 < argument.size() ? argument[i + 1] : '\0';
    ++i;
    if (code == 'f') {
      out += file;
    } else if (code == '%') {
      out += '%';
    } else {
      ADD_FAILURE() << "unexpected field code %" << code << " in: " << argument;
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> ExpandExec(std::string_view rawExec,
                                    const std::vector<std::string>& files) {
  std::vector<std::string> arguments;
  for (const std::string& argument : SplitExec(UnescapeString(rawExec))) {
    // %F stands alone as an argument and becomes one argument per file.
    if (argument == "%F") {
      arguments.insert(arguments.end(), files.begin(), files.end());
    } else {
      // A %F inside a longer argument also lands here and fails as an unexpected code. With no
      // files, %f becomes empty text, whereas a separate %F above adds no argument.
      arguments.push_back(ExpandFieldCodes(argument, files.empty() ? "" : files.front()));
    }
  }
  return arguments;
}

std::vector<std::string> ExpandExec(std::string_view rawExec, const std::string& file) {
  return ExpandExec(rawExec, std::vector<std::string>{file});
}

std::string FindInPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::string_view rest(path);
  while (true) {
    const std::size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    // An empty element of PATH means the current folder: "/a::/b" tries /a, then ".", then /b.
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return {};
    rest.remove_prefix(colon + 1);
  }
}

int RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& unset,
               const std::vector<std::string>& set, const std::string& outputFile) {
  ProcessRequest request;
  request.argv = argv;
  request.unset = unset;
  for (const std::string& variable : set) {
    const std::size_t equals = variable.find('=');
    // Splits at the first '=', so "A=b=c" sets A to "b=c"; a name without '=' is set to an empty
    // value.
    request.set.emplace_back(variable.substr(0, equals),
                             equals == std::string::npos ? "" : variable.substr(equals + 1));
  }
  request.capture = true;
  request.mergeErrors = true;
  const ProcessOutcome outcome = quillpress::RunProcess(request);
  // Written whatever the outcome, and truncated first, so a caller that reuses one output file
  // does not read the text of an earlier run.
  std::ofstream(outputFile, std::ios::binary | std::ios::trunc) << outcome.out;
  return outcome.started ? outcome.exitCode : -1;
}

}  // namespace quillpress::testing
