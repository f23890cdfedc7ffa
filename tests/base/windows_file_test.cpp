// Files on Windows: what others may do with a file this program reads or replaces, and errors in
// the system's own words.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <system_error>
#include <vector>

#include "base/file_io.h"
#include "base/input_file.h"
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

}  // namespace
}  // namespace quillpress
