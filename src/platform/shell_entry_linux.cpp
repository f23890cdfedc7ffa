// Placeholder until the desktop-entry backend lands.
#include "base/error.h"
#include "platform/shell_entry.h"

namespace quillpress {

namespace {
class NoShellEntry : public ShellEntry {
 public:
  bool exists() override { return false; }
  void create() override { throw Error("Failed to set data for ''"); }
  void remove() override {}
};
}  // namespace

std::unique_ptr<ShellEntry> CreateShellEntry(const std::string&) {
  return std::make_unique<NoShellEntry>();
}

}  // namespace quillpress
