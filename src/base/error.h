#pragma once

#include <stdexcept>
#include <string>

namespace quillpress {

// The one kind of error the program raises: it carries the exact message text shown to the user.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace quillpress
