#pragma once

#include <functional>
#include <string>

namespace quillpress {

// Where the program keeps its settings file and its entity list.
//
// A portable copy (a settings file already beside the executable, or a folder the user may write
// to, such as a build tree or an unpacked folder) keeps both beside the executable, named after
// it. An installed copy (in a folder the user cannot write, such as /usr/bin or Program Files)
// keeps the settings in the user's own folder, and reads the user's own entity list there when
// one exists, else the list it ships:
//   Linux:   $XDG_CONFIG_HOME/quillpress (~/.config by default); shipped <prefix>/share/quillpress
//   Windows: %APPDATA%\quillpress; the shipped list stays beside the executable
struct FileLocations {
  bool portable = true;
  std::string settings;           // the settings file
  std::string entityList;         // the entity list a conversion reads
  std::string userEntityList;     // the one the user edits (the same as entityList when portable)
  std::string shippedEntityList;  // installed copies: the list the package ships
};

// The environment the decision depends on; the default asks the system.
struct LocationEnvironment {
  std::string executable;                                   // the running program's path
  std::string xdgConfigHome;                                // $XDG_CONFIG_HOME, empty when unset
  std::string home;                                         // $HOME
  std::string appData;                                      // %APPDATA% (Windows)
  std::function<bool(const std::string& folder)> writable;  // whether the user may write there
  static LocationEnvironment Current();
};

FileLocations LocateFiles(const LocationEnvironment& environment);
FileLocations LocateFiles();

// The settings file of this program (see FileLocations).
std::string SettingsFilePath();

// The entity list a conversion reads (see FileLocations).
std::string EntityListFilePath();

// The entity list to open for editing, made ready first: an installed copy copies the shipped list
// into the user's folder when the user has none yet; a portable one starts an empty list. Throws
// std::system_error when it cannot be written.
std::string PrepareEntityListForEditing(const FileLocations& locations);

}  // namespace quillpress
