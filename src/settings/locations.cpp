#include "settings/locations.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/build_info.h"
#include "base/executable_path.h"
#include "base/file_io.h"
#include "base/file_names.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace quillpress {

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

LocationEnvironment LocationEnvironment::Current() {
  LocationEnvironment environment;
  environment.executable = ExecutablePath();
  environment.xdgConfigHome = Variable("XDG_CONFIG_HOME");
  environment.home = Variable("HOME");
  environment.writable = [](const std::string& folder) {
#ifdef _WIN32
    (void)folder;
    return true;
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
  const bool portable = true;
#else
  // A relative $XDG_CONFIG_HOME is to be ignored, as the XDG rules say.
  const bool portable = PathExists(besideSettings) || environment.writable(folder);
#endif
  if (portable) {
    locations.settings = besideSettings;
    locations.entityList = besideList;
    locations.userEntityList = besideList;
    return locations;
  }
  locations.portable = false;
  const fs::path xdg = environment.xdgConfigHome;
  const fs::path config =
      xdg.is_absolute() ? xdg
                        : fs::path(environment.home.empty() ? "/" : environment.home) / ".config";
  locations.settings = (config / "quillpress" / "quillpress.ini").string();
  locations.userEntityList = (config / "quillpress" / "quillpress.ent").string();
  // <prefix>/bin/quillpress ships its list in <prefix>/share/quillpress.
  locations.shippedEntityList =
      (fs::path(folder) / kShippedDataFolder / "quillpress.ent").lexically_normal().string();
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
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  if (error) throw std::system_error(error, path);
  std::string shipped;
  if (IsRegularFile(locations.shippedEntityList)) {
    shipped.assign(ReadWholeFile(locations.shippedEntityList).view());
  }
  WriteWholeFile(path, shipped);
  return path;
}

}  // namespace quillpress
