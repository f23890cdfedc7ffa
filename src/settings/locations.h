#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quillpress {

// Where the program keeps its settings file and its entity list.
//
// A portable copy (a settings file already beside the executable, or a folder the user may write
// to, such as a build tree or an unpacked folder) keeps both beside the executable, named after
// it. An installed copy keeps the settings in the user's own folder, and reads the user's own
// entity list there when one exists, else the list it ships:
//   Linux:   a copy in <prefix>/bin for a prefix fixed when it was built; the settings in
//            $XDG_CONFIG_HOME/quillpress (~/.config by default); shipped <prefix>/share/quillpress
//   Windows: a copy in a folder the user may not add files to; %APPDATA%\quillpress; the shipped
//            list stays beside the executable
// On Linux a copy in a folder that other users may change (/tmp, a shared folder; see
// OnlyOwnerMayChange) trusts nothing beside itself: its settings are in the user's folder as an
// installed copy's are, and it reads only the user's own entity list there.
struct FileLocations {
  bool portable = true;
  bool sharedFolder = false;      // the program's folder may be changed by other users
  std::string settings;           // the settings file
  std::string entityList;         // the entity list a conversion reads
  std::string userEntityList;     // the one the user edits (the same as entityList when portable)
  std::string shippedEntityList;  // installed copies: the list the package ships
};

// What --help and the window's status line say of a copy in a folder that others may change.
inline constexpr char kSharedFolderNotice[] =
    "Other users may change the program's folder: nothing beside the program is used.";
inline constexpr char kSharedFolderStatus[] =
    "Other users may change the program's folder: "
    "settings kept in ";

// The environment the decision depends on; the default asks the system.
struct LocationEnvironment {
  std::string executable;                                   // the running program's path
  std::string xdgConfigHome;                                // $XDG_CONFIG_HOME, empty when unset
  std::string home;                                         // $HOME
  std::string appData;                                      // %APPDATA% (Windows)
  std::function<bool(const std::string& folder)> writable;  // whether the user may write there
  // Whether nobody but the user and root may change the folder (OnlyOwnerMayChange).
  std::function<bool(const std::string& folder)> ownersAlone;
  std::vector<std::string> installPrefixes;  // BuiltInstallPrefixes()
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
