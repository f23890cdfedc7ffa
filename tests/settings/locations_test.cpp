#include "settings/locations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
    return environment;
  }
  std::string under(const std::string& relative) const { return (dir_.path() / relative).string(); }

  void SetUp() override { std::filesystem::create_directories(dir_.path() / "usr" / "bin"); }

  testing::TempDir dir_;
};

TEST_F(LocationsTest, APortableCopyKeepsBothFilesBesideItself) {
  // A folder the user may write to, or a settings file already there.
  for (const bool writable : {true, false}) {
    if (!writable) dir_.write("usr/bin/quillpress.ini", "[Main]\r\n");
    const FileLocations locations = LocateFiles(environment(writable));
    EXPECT_TRUE(locations.portable);
    EXPECT_EQ(locations.settings, under("usr/bin/quillpress.ini"));
    EXPECT_EQ(locations.entityList, under("usr/bin/quillpress.ent"));
    EXPECT_EQ(locations.userEntityList, locations.entityList);
  }
}

TEST_F(LocationsTest, AnInstalledCopyUsesTheUsersConfigFolder) {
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

TEST_F(LocationsTest, AnInstalledCopyReadsTheShippedListUntilTheUserHasOne) {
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

TEST_F(LocationsTest, APortableCopyStartsAnEmptyListToEdit) {
  const FileLocations locations = LocateFiles(environment(true));
  EXPECT_EQ(testing::ReadFile(PrepareEntityListForEditing(locations)), "");
}

#endif

TEST(SettingsFiles, ABuildTreeIsPortable) {
  EXPECT_EQ(SettingsFilePath(), ChangeExtension(ExecutablePath(), ".ini"));
  EXPECT_EQ(FileNamePart(EntityListFilePath()), "settings_tests.ent");
}

}  // namespace
}  // namespace quillpress
