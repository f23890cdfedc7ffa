#pragma once

#include "platform/shell.h"

namespace quillpress {

// The desktop's own handlers for files, folders and addresses.
class DesktopShell : public Shell {
 public:
  void open(const std::string& pathOrUrl) override;
  void explore(const std::string& folder) override;
  void edit(const std::string& path) override;
};

}  // namespace quillpress
