// Files on Windows: what others may do with a file this program reads or replaces, errors in the
// system's own words, and paths of any name and length.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <system_error>
#include <vector>

#include "base/file_io.h"
#include "base/input_file.h"
#include "base/native_path.h"
#include "base/platform_io.h"
#include "base/windows_errors.h"
#include "test_support.h"

namespace quillpress {
namespace {

using Names = std::vector<std::string>;

// A handle of another program on `path`, opened with `access` and `share`.
class Holder {
 public:
  Holder(const std::string& path, DWORD access, DWORD share)
      : handle_(CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~Holder() { close(); }
  bool open() const { return handle_ != INVALID_HANDLE_VALUE; }
  void close() {
    if (open()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

std::string SystemText(DWORD error) {
  return std::error_code(static_cast<int>(error), sys::WindowsCategory()).message();
}

TEST(WindowsFiles, ErrorsAreTheSystemsOwnText) {
  testing::TempDir dir;
  try {
    WriteWholeFile(dir.file("no\\such\\out.html"), "x");
    FAIL() << "expected an error";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(e.code().message(), SystemText(ERROR_PATH_NOT_FOUND));
  }
  try {
    InputFile input(dir.file("missing.txt"));
    FAIL() << "expected an error";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(e.code().message(), SystemText(ERROR_FILE_NOT_FOUND));
  }
  // The text reads as a sentence inside the program's messages: no full stop, no line break.
  for (const DWORD error : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION}) {
    const std::string text = SystemText(error);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '.') << text;
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  }
}

// Readers that let others delete the file: this program's own input (a document converted onto
// itself), a settings reader, a viewer that shares everything.
TEST(WindowsFiles, ATargetOthersReadSharingDeletionIsReplaced) {
  struct Case {
    const char* name;
    DWORD share;
  };
  for (const Case& c :
       {Case{"ReadAndDelete", FILE_SHARE_READ | FILE_SHARE_DELETE},
        Case{"Everything", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}}) {
    testing::TempDir dir;
    const std::string target = dir.write("page.html", "old");
    Holder holder(target, GENERIC_READ, c.share);
    ASSERT_TRUE(holder.open()) << c.name;
    EXPECT_NO_THROW(WriteWholeFile(target, "new")) << c.name;
    holder.close();
    EXPECT_EQ(testing::ReadFile(target), "new") << c.name;
    EXPECT_EQ(testing::ListDir(dir.path()), Names{"page.html"}) << c.name;
  }
  testing::TempDir dir;
  const std::string target = dir.write("page.html", "old");
  {
    InputFile input(target);
    EXPECT_NO_THROW(WriteWholeFile(target, "new"));
  }
  EXPECT_EQ(testing::ReadFile(target), "new");
  EXPECT_EQ(testing::ListDir(dir.path()), Names{"page.html"});
}

TEST(WindowsFiles, ATargetHeldWithoutDeleteSharingIsKeptWithTheSystemsReason) {
  testing::TempDir dir;
  const std::string target = dir.write("page.html", "old");
  Holder holder(target, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(holder.open());
  try {
    WriteWholeFile(target, "new");
    FAIL() << "replaced a file held open";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().category(), sys::WindowsCategory());
    EXPECT_EQ(e.code(), std::errc::permission_denied);
    EXPECT_EQ(e.code().message(), SystemText(static_cast<DWORD>(e.code().value())));
  }
  holder.close();
  EXPECT_EQ(testing::ReadFile(target), "old");
  EXPECT_EQ(testing::ListDir(dir.path()), Names{"page.html"});
}

// An input is one version of its file: nobody may write it while it is read, and a file that
// someone is writing is not read.
TEST(WindowsFiles, AnInputIsReadOnlyWhenNobodyWritesIt) {
  testing::TempDir dir;
  const std::string path = dir.write("in.txt", "text");
  {
    InputFile input(path);
    Holder writer(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    EXPECT_FALSE(writer.open());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    Holder reader(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE);
    EXPECT_TRUE(reader.open());
  }
  Holder writer(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(writer.open());
  try {
    InputFile input(path);
    FAIL() << "read a file that another program writes";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(e.code().message(), SystemText(ERROR_SHARING_VIOLATION));
  }
}

// The wide calls take a path beyond MAX_PATH with the "\\?\" prefix, which asks for a full path.
TEST(WindowsPaths, APathBeyondTheClassicLimitGetsThePrefix) {
  const std::string folder(250, 'f');
  struct Case {
    std::string path;
    std::wstring expected;
  } cases[] = {
      {"C:\\short\\caf\xC3\xA9.txt", L"C:\\short\\caf\u00e9.txt"},
      {"C:\\" + folder + "\\a.txt", L"\\\\?\\C:\\" + Widen(folder) + L"\\a.txt"},
      // Slashes and dots resolved, as the prefix passes the rest to the file system untouched.
      {"C:/" + folder + "/./b/../a.txt", L"\\\\?\\C:\\" + Widen(folder) + L"\\a.txt"},
      {"\\\\server\\share\\" + folder + "\\a.txt",
       L"\\\\?\\UNC\\server\\share\\" + Widen(folder) + L"\\a.txt"},
      {"\\\\?\\C:\\" + folder + "\\a.txt", L"\\\\?\\C:\\" + Widen(folder) + L"\\a.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WidePath(c.path), c.expected) << c.path;
  }
  // Characters of four bytes (two UTF-16 units) both ways; a byte that starts none is U+FFFD.
  EXPECT_EQ(Narrow(Widen("\xF0\x9F\x93\x9D \xE6\x97\xA5")), "\xF0\x9F\x93\x9D \xE6\x97\xA5");
  EXPECT_EQ(Widen("caf\xE9"), L"caf\ufffd");
}

TEST(WindowsFiles, AFileBeyondTheClassicLimitIsWrittenReadAndReplaced) {
  testing::TempDir dir;
  // Folders made one by one, with the prefix (the C++ library's own walk does not take it).
  std::string folder = Utf8Path(dir.path());
  std::vector<std::wstring> made;
  for (int i = 0; i < 5; ++i) {
    folder += "\\" + std::string(60, static_cast<char>('a' + i));
    made.push_back(WidePath(folder));
    ASSERT_TRUE(CreateDirectoryW(made.back().c_str(), nullptr)) << GetLastError();
  }
  const std::string path = folder + "\\\xE6\x97\xA5.txt";
  ASSERT_GT(path.size(), 300u);
  WriteWholeFile(path, "first");
  EXPECT_TRUE(IsRegularFile(path));
  WriteWholeFile(path, "second");
  EXPECT_EQ(ReadWholeFile(path).view(), "second");
  EXPECT_TRUE(DeleteFileW(WidePath(path).c_str()));
  for (auto it = made.rbegin(); it != made.rend(); ++it)
    RemoveDirectoryW(it->c_str());
}

}  // namespace
}  // namespace quillpress
