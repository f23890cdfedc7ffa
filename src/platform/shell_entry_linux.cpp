// The right-click entry on freedesktop systems: the action files through which file managers
// offer "Convert to HTML with quillpress" on text files (the file-manager actions format of Caja
// and PCManFM, a KDE service menu, a Nemo action and a GNOME Files script), and the icon they
// name. None of them is an application entry, so the entry never becomes the program that opens
// text files: a double click on a .txt file stays with the user's editor. All of it lives in the
// user's data folder; nothing outside it is touched. The folders that creating the entry brings
// into being are recorded in it, so that removing it takes away those of them that are empty
// then, and nothing else. An application entry made by earlier versions (which declared
// quillpress a handler of plain text) counts as the entry too and goes with its removal.
#include <sys/stat.h>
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

// The files of the entry, below the data folder. The first holds the record.
enum class Kind { kFileManagerAction, kKdeServiceMenu, kNemoAction, kNautilusScript };
struct EntryFile {
  std::string_view path;
  Kind kind;
  bool executable;  // KDE and GNOME Files run only executable ones from the user's folder
};
constexpr EntryFile kEntryFiles[] = {
    {"file-manager/actions/quillpress.desktop", Kind::kFileManagerAction, false},
    {"kio/servicemenus/quillpress.desktop", Kind::kKdeServiceMenu, true},
    {"nemo/actions/quillpress.nemo_action", Kind::kNemoAction, false},
    {"nautilus/scripts/Convert to HTML with quillpress", Kind::kNautilusScript, true},
};
constexpr std::string_view kIcon = "icons/hicolor/scalable/apps/quillpress.svg";
// The application entry of earlier versions: recognised and removed, never made.
constexpr std::string_view kOldEntry = "applications/quillpress.desktop";

// What creating the entry may bring into being below the data folder, deepest first, as the
// record names them. Only these are ever removed with the entry. The first two are in the records
// of earlier versions' entries only.
constexpr std::string_view kMimeCache = "applications/mimeinfo.cache";
constexpr std::string_view kOwnable[] = {
    kMimeCache,
    "applications",
    "icons/hicolor/scalable/apps",
    "icons/hicolor/scalable",
    "icons/hicolor",
    "icons",
    "file-manager/actions",
    "file-manager",
    "kio/servicemenus",
    "kio",
    "nemo/actions",
    "nemo",
    "nautilus/scripts",
    "nautilus",
    ".",   // the data folder itself
    "..",  // ~/.local, when the data folder is the default ~/.local/share
};
constexpr std::size_t kOldOnly = 2;  // the first names of kOwnable that creation no longer makes
// The key of the entry that records them, a list separated by semicolons.
constexpr std::string_view kCreatedKey = "X-Quillpress-Created=";
// What update-desktop-database leaves in a folder without entries.
constexpr std::string_view kEmptyMimeCache = "[MIME Cache]";

std::string Below(const std::string& dataHome, std::string_view relative) {
  if (relative == ".") return dataHome;
  if (relative == "..") return std::filesystem::path(dataHome).parent_path().string();
  return dataHome + "/" + std::string(relative);
}

// ~/.local is the user's only when the data folder is the default one below it.
bool MayOwnParent(const std::string& dataHome) {
  return dataHome.ends_with("/.local/share");
}

bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() !=
         std::filesystem::file_type::not_found;
}

// The names of kOwnable in a record.
std::vector<std::string_view> RecordedNamesOf(std::string_view record) {
  std::vector<std::string_view> names;
  for (std::string_view name : kOwnable) {
    std::string_view list = record;
    while (!list.empty()) {
      const std::size_t semicolon = list.find(';');
      if (list.substr(0, semicolon) == name) names.push_back(name);
      list = semicolon == std::string_view::npos ? std::string_view() : list.substr(semicolon + 1);
    }
  }
  return names;
}

// The names of kOwnable that the entry file at `entryPath` records; none when there is no such
// file or it records nothing. Names not in kOwnable are ignored: the file is one anyone can edit.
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
    const std::vector<std::string_view> found = RecordedNamesOf(line);
    names.insert(names.end(), found.begin(), found.end());
  }
  return names;
}

// What the entry's files there now record: the current entry's and an earlier version's.
std::vector<std::string_view> AllRecordedNames(const std::string& dataHome) {
  std::vector<std::string_view> names = RecordedNames(Below(dataHome, kEntryFiles[0].path));
  const std::vector<std::string_view> old = RecordedNames(Below(dataHome, kOldEntry));
  names.insert(names.end(), old.begin(), old.end());
  return names;
}

// The record for a new entry: what was recorded before (an entry made again) and what creation
// makes that does not exist yet.
std::string CreatedRecord(const std::string& dataHome) {
  const std::vector<std::string_view> recorded = AllRecordedNames(dataHome);
  std::string record;
  for (std::size_t i = 0; i < std::size(kOwnable); ++i) {
    const std::string_view name = kOwnable[i];
    const bool before = std::find(recorded.begin(), recorded.end(), name) != recorded.end();
    const bool makes = i >= kOldOnly && (name != ".." || MayOwnParent(dataHome));
    if (!before && (!makes || Exists(Below(dataHome, name)))) continue;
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
    if (name == ".." && !MayOwnParent(dataHome)) continue;
    const std::string path = Below(dataHome, name);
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

// Writes one file whole, creating its folders first; an executable one gets the execute bits
// where it has read bits.
void Install(const std::string& path, std::string_view bytes, bool executable) {
  std::error_code ignored;
  std::filesystem::create_directories(DirectoryPart(path), ignored);
  try {
    WriteWholeFile(path, bytes);
  } catch (const std::exception&) {
    throw FailedToSet(path);
  }
  struct stat facts {};
  if (executable && ::stat(path.c_str(), &facts) == 0) {
    ::chmod(path.c_str(), (facts.st_mode & 07777) | ((facts.st_mode & 0444) >> 2));
  }
}

std::string FileText(Kind kind, const std::string& command, const std::string& record) {
  switch (kind) {
    case Kind::kFileManagerAction:
      return FileManagerActionText(command, record);
    case Kind::kKdeServiceMenu:
      return KdeServiceMenuText(command);
    case Kind::kNemoAction:
      return NemoActionText(command);
    case Kind::kNautilusScript:
      return NautilusScriptText(command);
  }
  return {};
}

// Rebuilds the folder's MIME-type cache, which some file managers read instead of the entries.
// Without the tool the entries are read directly; its outcome does not matter either way.
void RefreshDatabase(const std::string& applications) {
  std::error_code ignored;
  if (!std::filesystem::is_directory(applications, ignored)) return;
  RunProgram({"update-desktop-database", applications}, kRefreshTimeout);
}

// Removes every file of the entry (an earlier version's too) and then what the record names and
// is empty now. unlink() leaves a folder standing in the way alone; failures are not reported.
void RemoveAll(const std::string& dataHome) {
  const std::vector<std::string_view> created = AllRecordedNames(dataHome);
  for (const EntryFile& file : kEntryFiles)
    ::unlink(Below(dataHome, file.path).c_str());
  ::unlink(Below(dataHome, kIcon).c_str());
  const std::string oldEntry = Below(dataHome, kOldEntry);
  if (IsRegularFile(oldEntry)) {
    ::unlink(oldEntry.c_str());
    RefreshDatabase(DirectoryPart(oldEntry));
  }
  RemoveEmptyRecorded(dataHome, created);
}

class DesktopShellEntry final : public ShellEntry {
 public:
  explicit DesktopShellEntry(std::string executablePath)
      : executablePath_(std::move(executablePath)) {}

  bool exists() override {
    const std::string dataHome = UserDataHome();
    if (dataHome.empty()) return false;
    for (const EntryFile& file : kEntryFiles) {
      if (IsRegularFile(Below(dataHome, file.path))) return true;
    }
    return IsRegularFile(Below(dataHome, kOldEntry));
  }

  void create() override {
    const std::string dataHome = UserDataHome();
    const std::string command = EntryCommand();
    const std::string primary = Below(dataHome, kEntryFiles[0].path);
    if (dataHome.empty() || command.empty()) throw FailedToSet(primary);
    const std::string record = CreatedRecord(dataHome);
    try {
      // The icon first, so that no action names a missing one; the file with the record last.
      Install(Below(dataHome, kIcon), QuillpressIconSvg(), false);
      for (std::size_t i = std::size(kEntryFiles); i-- > 0;) {
        const EntryFile& file = kEntryFiles[i];
        Install(Below(dataHome, file.path), FileText(file.kind, command, record), file.executable);
      }
    } catch (const Error&) {
      // Half an entry is no entry: what this creation wrote goes again.
      if (!IsRegularFile(primary)) {
        for (const EntryFile& file : kEntryFiles)
          ::unlink(Below(dataHome, file.path).c_str());
        ::unlink(Below(dataHome, kIcon).c_str());
        RemoveEmptyRecorded(dataHome, RecordedNamesOf(record));
      }
      throw;
    }
  }

  void remove() override {
    const std::string dataHome = UserDataHome();
    if (!dataHome.empty()) RemoveAll(dataHome);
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

const char kShellEntryHint[] =
    "Create or remove quillpress shortcut to the right-click menu of .txt files in\n"
    "the file manager. Note that current conversion settings will be used and\n"
    "this window won't be available.";

std::unique_ptr<ShellEntry> CreateShellEntry(const std::string& executablePath) {
  return std::make_unique<DesktopShellEntry>(executablePath);
}

}  // namespace quillpress
