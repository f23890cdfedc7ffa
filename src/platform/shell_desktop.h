#pragma once

#include <QUrl>
#include <string>

#include "platform/shell.h"

namespace quillpress {

// The desktop's own handlers for files, folders and addresses. Paths and addresses are handed
// to the programs as single arguments, never through a shell command line.
class DesktopShell : public Shell {
 public:
  bool open(const std::string& pathOrUrl) override;
  bool explore(const std::string& folder) override;
  // The desktop's program for text/plain unless that is quillpress, else another program for
  // text/plain, else $VISUAL or $EDITOR in a terminal window; false when none could be started.
  bool edit(const std::string& path) override;
};

// What `open` hands to the desktop: an http(s) address as it is, anything else as a local file.
QUrl ShellUrl(const std::string& pathOrUrl);

}  // namespace quillpress
