// The right-click entry on freedesktop systems: a desktop entry that declares quillpress a
// handler of plain text files, so file managers list it for them ("Open With"), and the icon it
// names. Both live in the user's data folder; nothing outside it is touched. The folders (and the
// MIME cache) that creating the entry brings into being are recorded in the entry, so that
// removing it takes away those of them that are empty then, and nothing else.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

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
  std::string dataHome;
  std::string applications;  // the folder of the desktop entry
  std::string entry;         // .../applications/quillpress.desktop
  std::string icon;          // .../icons/hicolor/scalable/apps/quillpress.svg
};

// The paths below the user's data folder, as it is now; all empty when there is none.
EntryPaths CurrentPaths() {
  const std::string dataHome = UserDataHome();
  if (dataHome.empty()) return {};
  EntryPaths paths;
  paths.dataHome = dataHome;
  paths.applications = dataHome + "/applications";
  paths.entry = paths.applications + "/quillpress.desktop";
  paths.icon = dataHome + "/icons/hicolor/scalable/apps/quillpress.svg";
  return paths;
}

// What creating the entry may bring into being below the data folder, deepest first, as the
// record names them. Only these are ever removed with the entry.
constexpr std::string_view kMimeCache = "applications/mimeinfo.cache";
constexpr std::string_view kOwnable[] = {
    kMimeCache,
    "icons/hicolor/scalable/apps",
    "icons/hicolor/scalable",
    "icons/hicolor",
    "icons",
    "applications",
};
// The key of the entry that records them, a list separated by semicolons.
constexpr std::string_view kCreatedKey = "X-Quillpress-Created=";
// What update-desktop-database leaves in a folder without entries.
constexpr std::string_view kEmptyMimeCache = "[MIME Cache]";

bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() !=
         std::filesystem::file_type::not_found;
}

// The names of kOwnable that the entry at `entryPath` records; none when there is no entry or
// it records nothing. Names not in kOwnable are ignored: the entry is a file anyone can edit.
std::vector<std::string_view> RecordedNames(const std::string& entryPath) {
  std::vector<std::string_view> names;
  if (!IsRegularFile(entryPath)) return names;
  std::string text;
  try {
    text = std::string(ReadWholeFile(entryPath).view());
  } catch (const std::exception&) {
    return names;
  }
  std::string_view rest(text);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.starts_with(kCreatedKey)) continue;
    line.remove_prefix(kCreatedKey.size());
    for (std::string_view name : kOwnable) {
      std::string_view list = line;
      while (!list.empty()) {
        const std::size_t semicolon = list.find(';');
        if (list.substr(0, semicolon) == name) names.push_back(name);
        list =
            semicolon == std::string_view::npos ? std::string_view() : list.substr(semicolon + 1);
      }
    }
  }
  return names;
}

// The record for a new entry: what was recorded before (an entry made again) and what does not
// exist yet.
std::string CreatedRecord(const std::string& dataHome, const std::string& entryPath) {
  const std::vector<std::string_view> recorded = RecordedNames(entryPath);
  std::string record;
  for (std::string_view name : kOwnable) {
    const bool before = std::find(recorded.begin(), recorded.end(), name) != recorded.end();
    if (!before && Exists(dataHome + "/" + std::string(name))) continue;
    record += name;
    record += ';';
  }
  return record;
}

// Removes what the record names and is empty now, deepest first: folders without entries, and a
// MIME cache that lists nothing.
void RemoveEmptyRecorded(const std::string& dataHome, const std::vector<std::string_view>& names) {
  for (std::string_view name : kOwnable) {
    if (std::find(names.begin(), names.end(), name) == names.end()) continue;
    const std::string path = dataHome + "/" + std::string(name);
    if (name == kMimeCache) {
      std::string cache;
      try {
        if (!IsRegularFile(path)) continue;
        cache = std::string(ReadWholeFile(path).view());
      } catch (const std::exception&) {
        continue;
      }
      while (!cache.empty() && (cache.back() == '\n' || cache.back() == ' '))
        cache.pop_back();
      if (cache == kEmptyMimeCache) ::unlink(path.c_str());
      continue;
    }
    // rmdir() removes only an empty folder, and never follows a link.
    ::rmdir(path.c_str());
  }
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
    const std::string executable = EntryCommand();
    if (paths.entry.empty() || executable.empty()) throw FailedToSet(paths.entry);
    const std::string record = CreatedRecord(paths.dataHome, paths.entry);
    // The icon first, so that the entry never names a missing one.
    Install(paths.icon, QuillpressIconSvg());
    try {
      Install(paths.entry, DesktopEntryText(executable, record));
    } catch (const Error&) {
      if (!IsRegularFile(paths.entry)) ::unlink(paths.icon.c_str());
      throw;
    }
    RefreshDatabase(paths.applications);
  }

  void remove() override {
    const EntryPaths paths = CurrentPaths();
    if (paths.entry.empty()) return;
    const std::vector<std::string_view> created = RecordedNames(paths.entry);
    // unlink() leaves a folder standing in the way alone; failures are not reported.
    ::unlink(paths.entry.c_str());
    ::unlink(paths.icon.c_str());
    RefreshDatabase(paths.applications);
    RemoveEmptyRecorded(paths.dataHome, created);
  }

 private:
  // The command the entry runs: the bare name when the command search finds this very program
  // under it (an installed copy, so the entry keeps working when a package upgrade replaces the
  // file), else the program's absolute path.
  std::string EntryCommand() const {
    const std::string absolute = AbsoluteExecutable();
    if (absolute.empty()) return absolute;
    const std::string name = std::filesystem::path(absolute).filename().string();
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "";
    while (!folders.empty()) {
      const std::size_t colon = folders.find(':');
      const std::string_view folder = folders.substr(0, colon);
      folders.remove_prefix(colon == std::string_view::npos ? folders.size() : colon + 1);
      if (folder.empty()) continue;
      const std::filesystem::path candidate = std::filesystem::path(folder) / name;
      std::error_code error;
      if (::access(candidate.c_str(), X_OK) != 0) continue;
      // The first program of that name that the search finds is the one the entry would run.
      return std::filesystem::equivalent(candidate, absolute, error) && !error ? name : absolute;
    }
    return absolute;
  }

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
