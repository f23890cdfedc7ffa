#pragma once

#include <windows.h>

#include <string>

#include "platform/shell.h"

namespace quillpress {

// Shell requests through ShellExecuteEx, with the window as owner, a normal window state and no
// working directory. The shell's own error boxes are suppressed: a request it cannot carry out
// answers false, and the window says so in its status line.
class Win32Shell final : public Shell {
 public:
  explicit Win32Shell(HWND owner) : owner_(owner) {}

  bool open(const std::string& pathOrUrl) override;
  // The folder in a file-manager window ("explore").
  bool explore(const std::string& folder) override;
  // The file in Notepad, whatever program its type is registered with.
  bool edit(const std::string& path) override;

 private:
  bool execute(const char* verb, const std::string& file, const std::string& parameters);

  HWND owner_;
};

}  // namespace quillpress
