#pragma once

#include <string>

namespace quillpress {

// Requests to the desktop shell. Each tells whether the platform took the request: false means
// that no program could be found or started for it (the caller tells the user).
class Shell {
 public:
  virtual ~Shell() = default;

  // Opens a file or web address with the system's default program for it.
  virtual bool open(const std::string& pathOrUrl) = 0;
  // Shows a folder in the file manager.
  virtual bool explore(const std::string& folder) = 0;
  // Opens a text file in the user's text editor, whatever type the file's name suggests.
  virtual bool edit(const std::string& path) = 0;
};

}  // namespace quillpress
