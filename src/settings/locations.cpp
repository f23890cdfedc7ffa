#include "settings/locations.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/build_info.h"
#include "base/executable_path.h"
#include "base/file_facts.h"
#include "base/file_io.h"
#include "base/file_names.h"
#include "base/installed_layout.h"
#include "base/native_path.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillpress {

namespace {

// On Windows in UTF-8 from the wide environment, which holds every character of a user's name.
std::string Variable(const char* name) {
#ifdef _WIN32
  const std::wstring wideName = Widen(name);
  const wchar_t* value = _wgetenv(wideName.c_str());
  return value != nullptr ? Narrow(value) : std::string();
#else
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
#endif
}

#ifdef _WIN32
// Whether this process's user may add a file to the folder, by the folder's access rights (Program
// Files lets users only read). A folder whose rights cannot be read counts as writable, so that
// the files stay beside the program.
bool MayAddFiles(const std::string& folder) {
  std::string path = folder.empty() ? std::string(".") : folder;
  // "C:\Program Files\quillpress\" names the folder without its last backslash; "C:\" keeps it.
  if (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  const SECURITY_INFORMATION parts =
      OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  DWORD size = 0;
  const std::wstring widePath = WidePath(path);
  GetFileSecurityW(widePath.c_str(), parts, nullptr, 0, &size);
  if (size == 0) return true;
  std::string descriptor(size, '\0');
  if (!GetFileSecurityW(widePath.c_str(), parts, descriptor.data(), size, &size)) return true;
  HANDLE process = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &process)) return true;
  // AccessCheck wants an impersonation token.
  HANDLE token = nullptr;
  const BOOL duplicated = DuplicateToken(process, SecurityImpersonation, &token);
  CloseHandle(process);
  if (!duplicated) return true;
  GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                             FILE_ALL_ACCESS};
  DWORD desired = FILE_ADD_FILE;
  MapGenericMask(&desired, &mapping);
  PRIVILEGE_SET privileges{};
  DWORD privilegesSize = sizeof privileges;
  DWORD granted = 0;
  BOOL allowed = FALSE;
  const BOOL checked = AccessCheck(descriptor.data(), token, desired, &mapping, &privileges,
                                   &privilegesSize, &granted, &allowed);
  CloseHandle(token);
  return !checked || allowed;
}

// %APPDATA%\quillpress, or empty when %APPDATA% is no absolute path (a drive's or a share's).
std::string WindowsUserFolder(std::string appData) {
  while (appData.size() > 3 && (appData.back() == '\\' || appData.back() == '/'))
    appData.pop_back();
  const bool onDrive =
      appData.size() >= 3 && appData[1] == ':' && (appData[2] == '\\' || appData[2] == '/');
  const bool onShare = appData.rfind("\\\\", 0) == 0;
  if (!onDrive && !onShare) return {};
  if (appData.back() != '\\') appData += '\\';
  return appData + "quillpress";
}
#else
bool OwnedByRoot(const std::string& folder) {
  struct stat facts {};
  return !folder.empty() && ::stat(folder.c_str(), &facts) == 0 && facts.st_uid == 0;
}

// Root's home folder from the account database ("/root").
std::string RootHome() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(static_cast<std::size_t>(size > 0 ? size : 16384), '\0');
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(0, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr) {
    return "/root";
  }
  return found->pw_dir;
}
#endif

}  // namespace

LocationEnvironment LocationEnvironment::Current() {
  LocationEnvironment environment;
  environment.executable = ExecutablePath();
  environment.xdgConfigHome = Variable("XDG_CONFIG_HOME");
  environment.home = Variable("HOME");
  environment.appData = Variable("APPDATA");
#ifndef _WIN32
  // Root with a user's environment (sudo -E, su without -) would leave files in the user's folder
  // that the user cannot change afterwards: root's settings go to root's own folder.
  if (::geteuid() == 0) {
    if (!OwnedByRoot(environment.home)) environment.home = RootHome();
    if (!OwnedByRoot(environment.xdgConfigHome)) environment.xdgConfigHome.clear();
  }
#endif
  environment.ownersAlone = [](const std::string& folder) {
    return OnlyOwnerMayChange(folder.empty() ? "." : folder);
  };
  environment.installPrefixes = BuiltInstallPrefixes();
  environment.writable = [](const std::string& folder) {
#ifdef _WIN32
    return MayAddFiles(folder);
#else
    return ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
#endif
  };
  return environment;
}

FileLocations LocateFiles(const LocationEnvironment& environment) {
  namespace fs = std::filesystem;
  FileLocations locations;
  const std::string besideSettings = ChangeExtension(environment.executable, ".ini");
  const std::string besideList = ChangeExtension(environment.executable, ".ent");
  const std::string folder = DirectoryPart(environment.executable);
#ifdef _WIN32
  // Without a user folder to go to, the files stay beside the program.
  const std::string userFolder = WindowsUserFolder(environment.appData);
  const bool portable =
      userFolder.empty() || PathExists(besideSettings) || environment.writable(folder);
#else
  // <prefix>/bin/quillpress ships its list in <prefix>/share/quillpress. A copy in that layout is
  // installed whoever runs it: root may write to /usr/bin, but its settings belong in its own
  // config folder, not beside the program. Only the prefixes fixed at build time count: anyone
  // may make /tmp/share/quillpress beside a copy in /tmp/x.
  const std::string prefix = InstalledPrefix(folder, environment.installPrefixes);
  const bool installed = !prefix.empty();
  // What others may put beside the program (a settings file naming the user's private file as
  // the stylesheet, a link to ~/.bashrc) is not the user's: such a folder is never portable.
  locations.sharedFolder =
      !installed && !(environment.ownersAlone && environment.ownersAlone(folder));
  const bool portable = !installed && !locations.sharedFolder &&
                        (PathExists(besideSettings) || environment.writable(folder));
#endif
  if (portable) {
    locations.settings = besideSettings;
    locations.entityList = besideList;
    locations.userEntityList = besideList;
    return locations;
  }
  locations.portable = false;
#ifdef _WIN32
  locations.settings = userFolder + "\\quillpress.ini";
  locations.userEntityList = userFolder + "\\quillpress.ent";
  // The installer puts the list beside the program.
  locations.shippedEntityList = besideList;
#else
  // A relative $XDG_CONFIG_HOME is to be ignored, as the XDG rules say.
  const fs::path xdg = environment.xdgConfigHome;
  const fs::path config =
      xdg.is_absolute() ? xdg
                        : fs::path(environment.home.empty() ? "/" : environment.home) / ".config";
  locations.settings = (config / "quillpress" / "quillpress.ini").string();
  locations.userEntityList = (config / "quillpress" / "quillpress.ent").string();
  // A copy that is not installed (a build tree the user may not write to) ships the list beside
  // itself; one in a shared folder ships none.
  if (installed) {
    locations.shippedEntityList =
        (fs::path(prefix) / kProgramFolder / kShippedDataFolder / "quillpress.ent")
            .lexically_normal()
            .string();
  } else if (!locations.sharedFolder) {
    locations.shippedEntityList = besideList;
  }
#endif
  locations.entityList = IsRegularFile(locations.userEntityList) ? locations.userEntityList
                                                                 : locations.shippedEntityList;
  return locations;
}

FileLocations LocateFiles() {
  return LocateFiles(LocationEnvironment::Current());
}

std::string SettingsFilePath() {
  return LocateFiles().settings;
}

std::string EntityListFilePath() {
  return LocateFiles().entityList;
}

std::string PrepareEntityListForEditing(const FileLocations& locations) {
  const std::string& path = locations.userEntityList;
  if (IsRegularFile(path)) return path;
  if (locations.portable) {
    WriteWholeFile(path, {});
    return path;
  }
  std::error_code error;
  std::filesystem::create_directories(NativePath(path).parent_path(), error);
  if (error) throw std::system_error(error, path);
  std::string shipped;
  if (IsRegularFile(locations.shippedEntityList)) {
    shipped.assign(ReadWholeFile(locations.shippedEntityList).view());
  }
  WriteWholeFile(path, shipped);
  return path;
}

}  // namespace quillpress
