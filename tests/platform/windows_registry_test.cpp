// The right-click entry against the real registry of Windows (under Wine in the test run).
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <string>

#include "platform/shell_entry.h"
#include "test_support.h"

namespace quillpress {
namespace {

std::string DefaultValue(const std::string& key) {
  char value[1024];
  LONG size = sizeof value;
  if (RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), value, &size) != ERROR_SUCCESS)
    return "<none>";
  return std::string(value);
}

bool KeyExists(const std::string& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(handle);
  return true;
}

// ".txt" names its file type; a test prefix may have none yet.
std::string TextFileType() {
  std::string fileType = DefaultValue(".txt");
  if (fileType == "<none>" || fileType.empty()) {
    EXPECT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, ".txt", REG_SZ, "txtfile", 7), ERROR_SUCCESS);
    fileType = "txtfile";
  }
  return fileType;
}

TEST(WindowsRegistry, TheEntryIsCreatedAndRemovedWithWhatIsBelowIt) {
  const testing::RegistryEntryLock lock;
  const std::string fileType = TextFileType();
  const std::string program = "C:\\Program Files\\quillpress\\quillpress.exe";
  const auto entry = CreateShellEntry(program);
  entry->remove();
  EXPECT_FALSE(entry->exists());

  entry->create();
  EXPECT_TRUE(entry->exists());
  EXPECT_EQ(DefaultValue(fileType + "\\shell\\quillpress\\command"), "\"" + program + "\" \"%1\"");
  // A key that somebody put below the verb goes with it.
  HKEY extra = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT,
                          (fileType + "\\shell\\quillpress\\command\\extra").c_str(), &extra),
            ERROR_SUCCESS);
  RegCloseKey(extra);

  entry->remove();
  EXPECT_FALSE(entry->exists());
  EXPECT_FALSE(KeyExists(fileType + "\\shell\\quillpress"));
  EXPECT_TRUE(KeyExists(fileType)) << "the file type itself stays";
}

// An entry made without administrator rights lives in the user's own classes.
TEST(WindowsRegistry, AnEntryInTheUsersClassesIsFoundAndRemoved) {
  const testing::RegistryEntryLock lock;
  const std::string userVerb = "Software\\Classes\\" + TextFileType() + "\\shell\\quillpress";
  const auto entry = CreateShellEntry("C:\\quillpress\\quillpress.exe");
  entry->remove();
  HKEY command = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, (userVerb + "\\command").c_str(), &command),
            ERROR_SUCCESS);
  RegCloseKey(command);
  EXPECT_TRUE(entry->exists());
  entry->remove();
  EXPECT_FALSE(entry->exists());
  HKEY verb = nullptr;
  EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, userVerb.c_str(), 0, KEY_READ, &verb), ERROR_SUCCESS);
}

}  // namespace
}  // namespace quillpress
#endif
