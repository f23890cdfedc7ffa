#pragma once

#include <string>

namespace quillpress {

// Requests to the desktop shell. Results are not examined: the shell shows its own errors.
class Shell {
 public:
  virtual ~Shell() = default;

  // Opens a file or web address with the system's default program for it.
  virtual void open(const std::string& pathOrUrl) = 0;
  // Shows a folder in the file manager.
  virtual void explore(const std::string& folder) = 0;
  // Opens a text file in the system's text editor.
  virtual void edit(const std::string& path) = 0;
};

}  // namespace quillpress
