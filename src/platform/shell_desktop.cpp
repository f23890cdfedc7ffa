// Placeholder until the desktop shell backend lands.
#include "platform/shell_desktop.h"

namespace quillpress {

void DesktopShell::open(const std::string&) {}
void DesktopShell::explore(const std::string&) {}
void DesktopShell::edit(const std::string&) {}

}  // namespace quillpress
