#pragma once

#include <stdexcept>
#include <string>
#include <system_error>

namespace quillpress {

// The one kind of error the program raises: it carries the exact message text shown to the user.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// The two file errors of a job, with the error's own description ("No such file or directory").
inline Error CannotOpenFile(const std::string& path, const std::system_error& e) {
  return Error("Cannot open file \"" + path + "\". " + e.code().message());
}
inline Error CannotCreateFile(const std::string& path, const std::system_error& e) {
  return Error("Cannot create file \"" + path + "\". " + e.code().message());
}

}  // namespace quillpress
