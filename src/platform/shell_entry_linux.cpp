// The right-click entry on freedesktop systems: a desktop entry that declares quillpress a
// handler of plain text files, so file managers list it for them ("Open With"), and the icon it
// names. Both live in the user's data folder; nothing outside it is touched.
#include <unistd.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "base/error.h"
#include "base/file_io.h"
#include "base/file_names.h"
#include "platform/desktop_entry.h"
#include "platform/shell_entry.h"

namespace quillpress {

namespace {

// update-desktop-database takes a few milliseconds; one that hangs must not hang the window.
constexpr std::chrono::seconds kRefreshTimeout{10};

struct EntryPaths {
  std::string applications;  // the folder of the desktop entry
  std::string entry;         // .../applications/quillpress.desktop
  std::string icon;          // .../icons/hicolor/scalable/apps/quillpress.svg
};

// The paths below the user's data folder, as it is now; all empty when there is none.
EntryPaths CurrentPaths() {
  const std::string dataHome = UserDataHome();
  if (dataHome.empty()) return {};
  EntryPaths paths;
  paths.applications = dataHome + "/applications";
  paths.entry = paths.applications + "/quillpress.desktop";
  paths.icon = dataHome + "/icons/hicolor/scalable/apps/quillpress.svg";
  return paths;
}

Error FailedToSet(const std::string& path) {
  return Error("Failed to set data for '" + path + "'");
}

// Writes one file whole, creating its folders first.
void Install(const std::string& path, std::string_view bytes) {
  std::error_code ignored;
  std::filesystem::create_directories(DirectoryPart(path), ignored);
  try {
    WriteWholeFile(path, bytes);
  } catch (const std::exception&) {
    throw FailedToSet(path);
  }
}

// Rebuilds the folder's MIME-type cache, which some file managers read instead of the entries.
// Without the tool the entries are read directly; its outcome does not matter either way.
void RefreshDatabase(const std::string& applications) {
  std::error_code ignored;
  if (!std::filesystem::is_directory(applications, ignored)) return;
  RunProgram({"update-desktop-database", applications}, kRefreshTimeout);
}

class DesktopShellEntry final : public ShellEntry {
 public:
  explicit DesktopShellEntry(std::string executablePath)
      : executablePath_(std::move(executablePath)) {}

  bool exists() override {
    const EntryPaths paths = CurrentPaths();
    return !paths.entry.empty() && IsRegularFile(paths.entry);
  }

  void create() override {
    const EntryPaths paths = CurrentPaths();
    const std::string executable = AbsoluteExecutable();
    if (paths.entry.empty() || executable.empty()) throw FailedToSet(paths.entry);
    // The icon first, so that the entry never names a missing one.
    Install(paths.icon, QuillpressIconSvg());
    try {
      Install(paths.entry, DesktopEntryText(executable));
    } catch (const Error&) {
      if (!IsRegularFile(paths.entry)) ::unlink(paths.icon.c_str());
      throw;
    }
    RefreshDatabase(paths.applications);
  }

  void remove() override {
    const EntryPaths paths = CurrentPaths();
    if (paths.entry.empty()) return;
    // unlink() leaves a folder standing in the way alone; failures are not reported.
    ::unlink(paths.entry.c_str());
    ::unlink(paths.icon.c_str());
    RefreshDatabase(paths.applications);
  }

 private:
  // The command must work from any folder, so a relative path is made absolute.
  std::string AbsoluteExecutable() const {
    if (executablePath_.empty() || executablePath_.front() == '/') return executablePath_;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(executablePath_, error);
    return error ? std::string() : absolute.string();
  }

  std::string executablePath_;
};

}  // namespace

std::unique_ptr<ShellEntry> CreateShellEntry(const std::string& executablePath) {
  return std::make_unique<DesktopShellEntry>(executablePath);
}

}  // namespace quillpress
