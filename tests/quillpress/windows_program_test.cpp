// The Windows program as Explorer meets it: its version record and icon, and the message boxes of
// a copy whose console nobody watches.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <string>
#include <vector>

#include "base/executable_path.h"
#include "base/file_names.h"
#include "quillpress/console_observer.h"

namespace quillpress {
namespace {

// The program is expected beside the test executable, so both must be built into one folder. The
// name is appended directly, which relies on DirectoryPart keeping the final separator.
std::string ProgramPath() {
  return DirectoryPart(ExecutablePath()) + "quillpress.exe";
}

TEST(WindowsProgram, VersionRecordReadsBackEveryField) {
  const std::string program = ProgramPath();
  DWORD ignored = 0;
  // A size of zero means that the file has no version record or could not be read. The program's
  // path is printed then, as a missing program is one possible cause.
  const DWORD size = GetFileVersionInfoSizeA(program.c_str(), &ignored);
  ASSERT_GT(size, 0u) << program;
  std::vector<char> record(size);
  ASSERT_TRUE(GetFileVersionInfoA(program.c_str(), 0, size, record.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(record.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00010000u);
  const auto field = [&](const char* name) {
    char* value = nullptr;
    UINT valueLength = 0;
    const std::string path = std::string("\\StringFileInfo\\040904E4\\") + name;
    // The marker keeps a field that is absent apart from one that is present but empty; the loop
    // below accepts only the latter.
    if (!VerQueryValueA(record.data(), path.c_str(), reinterpret_cast<void**>(&value),
                        &valueLength)) {
      return std::string("<missing>");
    }
    return std::string(value);
  };
  EXPECT_EQ(field("CompanyName"), "Orrinvale");
  EXPECT_EQ(field("FileDescription"), "Text to HTML converter");
  EXPECT_EQ(field("FileVersion"), "1.0.1.0");
  EXPECT_EQ(field("ProductVersion"), "1.0.0.0");
  for (const char* empty : {"InternalName", "LegalCopyright", "LegalTrademarks", "OriginalFilename",
                            "ProductName", "Comments"}) {
    EXPECT_EQ(field(empty), "") << empty;
  }
}

TEST(WindowsProgram, CarriesTheProgramsIcon) {
  // Loading as a data file maps the resources without running any code of the program.
  const HMODULE program = LoadLibraryExA(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr);
  EXPECT_NE(FindResourceA(program, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14)), nullptr)
      << "no icon group";  // 14: RT_GROUP_ICON
  FreeLibrary(program);
}

struct Box {
  std::string text;
  std::string caption;
  unsigned style = 0;
};
// The observer takes a plain function, which can carry no state, so the recorder and the test
// share these two variables. The test clears the list before it starts.
std::vector<Box> boxes;
int answer = IDYES;

int RecordBox(const char* text, const char* caption, unsigned style) {
  boxes.push_back({text, caption, style});
  return answer;
}

TEST(WindowsProgram, WithoutAWatchedConsoleTheQuestionAndErrorsAreMessageBoxes) {
  boxes.clear();
  MessageBoxObserver observer(RecordBox);
  answer = IDNO;
  EXPECT_FALSE(observer.confirmOverwrite("\"C:\\a.html\" already exists.\r\nOwerwrite?"));
  answer = IDYES;
  EXPECT_TRUE(observer.confirmOverwrite("q"));
  observer.showError("Cannot open file \"C:\\a.txt\". File not found");
  ASSERT_EQ(boxes.size(), 3u);
  // The question arrives unchanged, line break and spelling included, whereas the console observer
  // rewrites it to fit one line.
  EXPECT_EQ(boxes[0].text, "\"C:\\a.html\" already exists.\r\nOwerwrite?");
  EXPECT_EQ(boxes[0].caption, "quillpress: HTML file exists");
  // A message box style packs separate choices into one number: the lowest four bits pick the
  // buttons, the next four the icon, and MB_DEFMASK covers the default button. Each is masked out
  // so that other flags cannot upset the check.
  EXPECT_EQ(boxes[0].style & 0xFu, static_cast<unsigned>(MB_YESNO));
  EXPECT_EQ(boxes[0].style & 0xF0u, static_cast<unsigned>(MB_ICONWARNING));
  EXPECT_EQ(boxes[0].style & MB_DEFMASK, static_cast<unsigned>(MB_DEFBUTTON2)) << "No by default";
  EXPECT_EQ(boxes[2].caption, "quillpress");
  EXPECT_EQ(boxes[2].style & 0xF0u, static_cast<unsigned>(MB_ICONERROR));
}

}  // namespace
}  // namespace quillpress
#endif
