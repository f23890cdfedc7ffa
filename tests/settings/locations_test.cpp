#include "settings/locations.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
// After windows.h.
#include <sddl.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <string>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "base/executable_path.h"
#include "base/file_names.h"
#include "test_support.h"

namespace quillpress {
namespace {

#ifndef _WIN32  // a Windows copy keeps its files beside itself, always
// An executable in <prefix>/bin of a temporary folder, in a folder writable or not as asked.
class LocationsTest : public ::testing::Test {
 protected:
  LocationEnvironment environment(bool folderWritable) const {
    LocationEnvironment environment;
    environment.executable = (dir_.path() / "usr" / "bin" / "quillpress").string();
    environment.home = (dir_.path() / "home").string();
    environment.writable = [folderWritable](const std::string&) { return folderWritable; };
    environment.ownersAlone = [this](const std::string&) { return !sharedFolder_; };
    // The one prefix fixed at build time, when the copy is to be an installed one.
    if (installed_) environment.installPrefixes = {(dir_.path() / "usr").string()};
    return environment;
  }
  std::string under(const std::string& relative) const { return (dir_.path() / relative).string(); }

  // Only the program's folder is made, not usr/share/quillpress. Tests that need the installed
  // layout add that folder themselves, since its presence keeps even a writable copy from being
  // portable.
  void SetUp() override { std::filesystem::create_directories(dir_.path() / "usr" / "bin"); }

  testing::TempDir dir_;
  bool sharedFolder_ = false;  // other users may change the program's folder
  bool installed_ = false;     // <dir>/usr is the install prefix
};

TEST_F(LocationsTest, APortableCopyKeepsBothFilesBesideItself) {
  // A folder the user may write to, or a settings file already there.
  for (const bool writable : {true, false}) {
    // The writable pass has to come first, while no settings file exists. The file made here stays
    // for the second pass, where it is the only reason for a read-only folder to count as
    // portable.
    if (!writable) dir_.write("usr/bin/quillpress.ini", "[Main]\r\n");
    const FileLocations locations = LocateFiles(environment(writable));
    EXPECT_TRUE(locations.portable);
    EXPECT_EQ(locations.settings, under("usr/bin/quillpress.ini"));
    EXPECT_EQ(locations.entityList, under("usr/bin/quillpress.ent"));
    // A portable copy has one list, so the one that is read and the one that is edited are the
    // same file.
    EXPECT_EQ(locations.userEntityList, locations.entityList);
  }
}

TEST_F(LocationsTest, AnInstalledCopyUsesTheUsersConfigFolder) {
  installed_ = true;
  struct Case {
    const char* name;
    std::string xdgConfigHome;
    std::string folder;
  };
  for (const Case& c :
       {Case{"Default", "", under("home/.config/quillpress/")},
        Case{"Set", under("xdg"), under("xdg/quillpress/")},
        Case{"RelativeIsIgnored", "relative/xdg", under("home/.config/quillpress/")}}) {
    LocationEnvironment env = environment(false);
    env.xdgConfigHome = c.xdgConfigHome;
    const FileLocations locations = LocateFiles(env);
    EXPECT_FALSE(locations.portable) << c.name;
    EXPECT_EQ(locations.settings, c.folder + "quillpress.ini") << c.name;
    EXPECT_EQ(locations.userEntityList, c.folder + "quillpress.ent") << c.name;
    EXPECT_EQ(locations.shippedEntityList, under("usr/share/quillpress/quillpress.ent")) << c.name;
  }
}

// Root may write to <prefix>/bin, and a settings file may have been left there by an earlier
// version: a copy in the installed layout uses the config folder all the same.
TEST_F(LocationsTest, AnInstalledCopyIsNeverPortable) {
  installed_ = true;
  std::filesystem::create_directories(dir_.path() / "usr" / "share" / "quillpress");
  struct Case {
    const char* name;
    bool writable;
    bool settingsBeside;
  };
  for (const Case& c : {Case{"ordinary user", false, false}, Case{"root", true, false},
                        Case{"root, a settings file left beside", true, true}}) {
    SCOPED_TRACE(c.name);
    if (c.settingsBeside) dir_.write("usr/bin/quillpress.ini", "[Main]\r\n");
    const FileLocations locations = LocateFiles(environment(c.writable));
    EXPECT_FALSE(locations.portable);
    EXPECT_EQ(locations.settings, under("home/.config/quillpress/quillpress.ini"));
    EXPECT_EQ(locations.entityList, under("usr/share/quillpress/quillpress.ent"));
  }
}

TEST_F(LocationsTest, AnInstalledCopyReadsTheShippedListUntilTheUserHasOne) {
  installed_ = true;
  std::filesystem::create_directories(dir_.path() / "usr" / "share" / "quillpress");
  dir_.write("usr/share/quillpress/quillpress.ent", "\xe9\t&eacute;\r\n");
  FileLocations locations = LocateFiles(environment(false));
  EXPECT_EQ(locations.entityList, locations.shippedEntityList);
  EXPECT_FALSE(std::filesystem::exists(under("home/.config")));

  // Editing starts from a copy of the shipped list, in a folder made for it.
  const std::string edited = PrepareEntityListForEditing(locations);
  EXPECT_EQ(edited, under("home/.config/quillpress/quillpress.ent"));
  EXPECT_EQ(testing::ReadFile(edited), "\xe9\t&eacute;\r\n");
  locations = LocateFiles(environment(false));
  EXPECT_EQ(locations.entityList, edited);

  // A list the user changed is kept as it is.
  dir_.write("home/.config/quillpress/quillpress.ent", "mine");
  EXPECT_EQ(testing::ReadFile(PrepareEntityListForEditing(locations)), "mine");
}

// Anyone may make /tmp/share/quillpress: a copy in /tmp/x is no installed one for that.
TEST_F(LocationsTest, AFolderAboveACopyNeverMakesItInstalled) {
  std::filesystem::create_directories(dir_.path() / "share" / "quillpress");
  dir_.write("share/quillpress/quillpress.ent", "\xe9\tplanted\r\n");
  std::filesystem::create_directories(dir_.path() / "x");
  LocationEnvironment env = environment(true);
  env.executable = under("x/quillpress");
  const FileLocations locations = LocateFiles(env);
  EXPECT_TRUE(locations.portable);
  EXPECT_EQ(locations.settings, under("x/quillpress.ini"));
  EXPECT_EQ(locations.entityList, under("x/quillpress.ent"));
}

// What others may put beside a copy in a shared folder (a settings file naming the user's private
// file as the stylesheet, a link to ~/.bashrc, an entity list) is never used, even when the user
// may write there too.
TEST_F(LocationsTest, ACopyInASharedFolderUsesNothingBesideItself) {
  sharedFolder_ = true;
  dir_.write("usr/bin/quillpress.ini", "[Main]\r\nIncludeCSS=1\r\n");
  dir_.write("usr/bin/quillpress.ent", "planted");
  LocationEnvironment env = environment(true);
  FileLocations locations = LocateFiles(env);
  EXPECT_FALSE(locations.portable);
  EXPECT_TRUE(locations.sharedFolder);
  EXPECT_EQ(locations.settings, under("home/.config/quillpress/quillpress.ini"));
  EXPECT_EQ(locations.entityList, "");
  EXPECT_EQ(locations.shippedEntityList, "");
  // Editing starts an empty list of the user's own, which is used from then on.
  EXPECT_EQ(testing::ReadFile(PrepareEntityListForEditing(locations)), "");
  locations = LocateFiles(env);
  EXPECT_EQ(locations.entityList, under("home/.config/quillpress/quillpress.ent"));
}

// A build tree of root's that a user runs: the settings in the user's folder, the list beside it.
TEST_F(LocationsTest, ACopyInAnotherTrustedFolderReadsTheListBesideIt) {
  LocationEnvironment env = environment(false);
  const FileLocations locations = LocateFiles(env);
  EXPECT_FALSE(locations.portable);
  EXPECT_FALSE(locations.sharedFolder);
  EXPECT_EQ(locations.settings, under("home/.config/quillpress/quillpress.ini"));
  EXPECT_EQ(locations.entityList, under("usr/bin/quillpress.ent"));
}

TEST_F(LocationsTest, APortableCopyStartsAnEmptyListToEdit) {
  // No list was shipped beside this copy, so there is nothing to start from and the file to edit
  // has no contents.
  const FileLocations locations = LocateFiles(environment(true));
  EXPECT_EQ(testing::ReadFile(PrepareEntityListForEditing(locations)), "");
}

#else
// quillpress.exe in "Program Files\quillpress" of a temporary folder, writable or not as asked,
// with %APPDATA% in the same temporary folder.
class WindowsLocationsTest : public ::testing::Test {
 protected:
  LocationEnvironment environment(bool folderWritable) const {
    LocationEnvironment environment;
    environment.executable = dir_.file("Program Files\\quillpress\\quillpress.exe");
    environment.appData = dir_.file("Roaming");
    // The answer is fixed whatever folder is asked about, so the real rights of the temporary
    // folder play no part.
    environment.writable = [folderWritable](const std::string&) { return folderWritable; };
    return environment;
  }

  void SetUp() override {
    std::filesystem::create_directories(dir_.path() / "Program Files" / "quillpress");
  }

  testing::TempDir dir_;
};

TEST_F(WindowsLocationsTest, WhereTheFilesAre) {
  struct Case {
    const char* name;
    bool writable;
    bool settingsBeside;
    std::string appData;  // "-": the test folder's Roaming
    std::string folder;   // where both files are, empty: beside the program
  };
  const std::string roaming = dir_.file("Roaming");
  // Without a usable %APPDATA%, whether missing or relative, even a read-only copy falls back to
  // its own folder. Otherwise the files go below %APPDATA%, with a single backslash in between
  // whether or not the variable ends in one, and a network share serves as well as a drive.
  for (const Case& c : {
           Case{"WritableFolderIsPortable", true, false, "-", ""},
           Case{"SettingsBesideIsPortable", false, true, "-", ""},
           Case{"ReadOnlyFolderUsesAppData", false, false, "-", roaming + "\\quillpress\\"},
           Case{"TrailingBackslash", false, false, roaming + "\\", roaming + "\\quillpress\\"},
           Case{"Share", false, false, "\\\\server\\home", "\\\\server\\home\\quillpress\\"},
           Case{"NoAppDataIsPortable", false, false, "", ""},
           Case{"RelativeAppDataIsPortable", false, false, "Roaming", ""},
       }) {
    SCOPED_TRACE(c.name);
    const std::string beside = dir_.file("Program Files\\quillpress\\quillpress.ini");
    if (c.settingsBeside) dir_.write("Program Files\\quillpress\\quillpress.ini", "[Main]\r\n");
    LocationEnvironment env = environment(c.writable);
    // The dash stands for the default so that an empty string stays free to mean that the variable
    // is not set.
    if (c.appData != "-") env.appData = c.appData;
    const FileLocations locations = LocateFiles(env);
    // An empty folder in the table doubles as the expectation that the copy is portable.
    EXPECT_EQ(locations.portable, c.folder.empty());
    if (c.folder.empty()) {
      EXPECT_EQ(locations.settings, beside);
      EXPECT_EQ(locations.entityList, ChangeExtension(beside, ".ent"));
      EXPECT_EQ(locations.userEntityList, locations.entityList);
    } else {
      EXPECT_EQ(locations.settings, c.folder + "quillpress.ini");
      EXPECT_EQ(locations.userEntityList, c.folder + "quillpress.ent");
      // Only the user's files move to %APPDATA%; the shipped list stays beside the program.
      EXPECT_EQ(locations.shippedEntityList, ChangeExtension(beside, ".ent"));
    }
    // A settings file left behind would make each later case portable. Removing one that was never
    // written is no error.
    std::filesystem::remove(beside);
  }
}

TEST_F(WindowsLocationsTest, AnInstalledCopyReadsTheListBesideItUntilTheUserHasOne) {
  const std::string shipped =
      dir_.write("Program Files\\quillpress\\quillpress.ent", "\xe9\t&eacute;\r\n");
  FileLocations locations = LocateFiles(environment(false));
  EXPECT_EQ(locations.entityList, shipped);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "Roaming"));

  // Editing starts from a copy of the shipped list, in a folder made for it.
  const std::string edited = PrepareEntityListForEditing(locations);
  EXPECT_EQ(edited, dir_.file("Roaming\\quillpress\\quillpress.ent"));
  EXPECT_EQ(testing::ReadFile(edited), "\xe9\t&eacute;\r\n");
  // The list is looked for at the time of the call, so only a new call sees the copy that was just
  // made.
  locations = LocateFiles(environment(false));
  EXPECT_EQ(locations.entityList, edited);
}

TEST(SettingsFiles, AFolderIsWritableByItsAccessRights) {
  // Like Program Files for a user: everyone may read and run, nobody may add a file.
  testing::TempDir dir;
  const std::string folder = dir.file("program");
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  // This is the real check, not a fixed answer as in the fixture. It is first tried on an
  // unrestricted folder, so that a check that always says no would fail.
  const auto writable = LocationEnvironment::Current().writable;
  EXPECT_TRUE(writable(folder + "\\"));
  PSECURITY_DESCRIPTOR readOnly = nullptr;
  // The P protects the list from rights inherited from the parent folder, which might otherwise
  // still allow writing. The one entry lets everyone (WD) read and execute (GR, GX), and OICI
  // passes it on to files and folders below.
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(
      "D:P(A;OICI;GRGX;;;WD)", SDDL_REVISION_1, &readOnly, nullptr));
  ASSERT_TRUE(SetFileSecurityA(folder.c_str(), DACL_SECURITY_INFORMATION, readOnly));
  // The conversion allocated the descriptor and leaves it to the caller to free. The folder has
  // its own copy by now.
  LocalFree(readOnly);
  EXPECT_FALSE(writable(folder + "\\"));
  // The answer must not depend on the final backslash.
  EXPECT_FALSE(writable(folder));
}
#endif

#ifndef _WIN32
// Root with a user's environment keeps its settings in its own home, not in the user's.
TEST(LocationEnvironmentTest, RootNeverUsesAnotherUsersFolders) {
  // Giving a folder to another user takes root's rights, so the test cannot be set up without
  // them.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  const testing::TempDir dir;
  const std::string users = dir.file("user");
  const std::string roots = dir.file("root's");
  std::filesystem::create_directories(users);
  std::filesystem::create_directories(roots);
  // Ownership is the only thing that tells the two folders apart. This is asserted before any
  // variable is changed, so a failure here leaves the environment as it was.
  ASSERT_EQ(::chown(users.c_str(), 65534, 65534), 0);
  const char* savedHome = std::getenv("HOME");
  const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
  // The values are copied at once because setenv may invalidate the pointers that getenv returned.
  const std::string home = savedHome != nullptr ? savedHome : "";
  const std::string config = savedConfig != nullptr ? savedConfig : "";
  struct Case {
    const char* name;
    std::string home, xdgConfigHome;
    bool ownHome, ownConfig;
  };
  for (const Case& c : {Case{"root's own", roots, roots, true, true},
                        Case{"a user's", users, users, false, false}}) {
    SCOPED_TRACE(c.name);
    ::setenv("HOME", c.home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", c.xdgConfigHome.c_str(), 1);
    const LocationEnvironment environment = LocationEnvironment::Current();
    // Comparing the two truth values covers both cases with one line: root's own folder must be
    // taken over as given, and the user's must be replaced by something else.
    EXPECT_EQ(environment.home == c.home, c.ownHome) << environment.home;
    EXPECT_EQ(environment.xdgConfigHome == c.xdgConfigHome, c.ownConfig);
    EXPECT_NE(environment.home, users);
  }
  ::setenv("HOME", home.c_str(), 1);
  // A variable that was not set is removed again, since an empty one is not the same as none for
  // later tests in this process.
  if (savedConfig != nullptr) {
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}
#endif

TEST(SettingsFiles, ABuildTreeIsPortable) {
  // Here the real environment is used, and the program is the test executable itself, so the
  // expected path is its own name with the extension changed.
  EXPECT_EQ(SettingsFilePath(), ChangeExtension(ExecutablePath(), ".ini"));
  // The name comes from the test executable, so renaming that build target means changing this
  // line as well.
  EXPECT_EQ(FileNamePart(EntityListFilePath()), "settings_tests.ent");
}

}  // namespace
}  // namespace quillpress
