#pragma once

#include <memory>
#include <string>

namespace quillpress {

// The "quillpress" command in the file manager's right-click menu for text files; choosing it
// runs the command-line conversion of the clicked file. One backend per operating system.
class ShellEntry {
 public:
  virtual ~ShellEntry() = default;

  // Whether the entry is there now.
  virtual bool exists() = 0;
  // Adds the entry for `executablePath`; throws Error with the message to show when it cannot.
  virtual void create() = 0;
  // Removes the entry; a removal that fails is silent.
  virtual void remove() = 0;
};

// What the entry does, in the words of this operating system's desktop: the hint of the window's
// button for it, lines separated by "\n".
extern const char kShellEntryHint[];

// The backend of this operating system, for the given executable.
std::unique_ptr<ShellEntry> CreateShellEntry(const std::string& executablePath);

}  // namespace quillpress
