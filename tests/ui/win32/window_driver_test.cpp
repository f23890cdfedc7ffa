// Starts the real quillpress.exe in a temporary folder and works its window from outside, through
// window messages only, as a user's clicks and keys would: the options written to the settings
// file, the spin field's limits, both file dialogs, conversions with their progress, the replace
// question of a queue, a refused drop, the right-click entry in the registry, and closing during
// a job. The command-line mode's notification icon is looked at from outside as well.
//
// What opens a modal dialog is posted, never sent, so that the driver stays free to answer it.
// Wine is not Windows: the task dialog's buttons are real child windows under Wine (on Windows
// they are drawn by DirectUI), and the notification area's hint cannot be read back.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "base/executable_path.h"
#include "base/file_names.h"
#include "base/native_path.h"
#include "settings/keys.h"
#include "test_support.h"
#include "ui/controls.h"
#include "ui/main_form_model.h"
#include "ui/win32/message_boxes.h"
#include "ui/win32/tray_icon.h"
#include "ui/win32/window_ids.h"

namespace quillpress {
namespace {

// Generous: a slow machine under Wine; a healthy run takes a fraction of it.
constexpr ULONGLONG kTimeoutMs = 30000;
// The file-name box of the open dialog (cmb13, or edt1 in older templates).
constexpr int kFileNameCombo = 0x47C;
constexpr int kFileNameEdit = 0x480;

template <typename Condition>
bool WaitFor(Condition done) {
  const ULONGLONG deadline = GetTickCount64() + kTimeoutMs;
  while (!done()) {
    if (GetTickCount64() > deadline) return false;
    Sleep(10);
  }
  return true;
}

// A window's text, in UTF-8.
std::string TextOf(HWND window) {
  wchar_t text[4096] = {};
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text),
                      SMTO_ABORTIFHUNG, 5000, &ignored);
  return Narrow(text);
}

std::string ClassOf(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

// The top-level window of `process` with this class and, when given, caption; a visible one
// unless `visible` is false.
HWND FindTopLevel(DWORD process, const char* windowClass, const char* caption,
                  bool visible = true) {
  struct Search {
    DWORD process;
    const char* windowClass;
    const char* caption;
    bool visible;
    HWND found;
  } search{process, windowClass, caption, visible, nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != s.process || (s.visible && !IsWindowVisible(window))) return TRUE;
        if (ClassOf(window) != s.windowClass) return TRUE;
        if (s.caption != nullptr && TextOf(window) != s.caption) return TRUE;
        s.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A copy of quillpress.exe in a folder of its own (its settings file beside it), started and
// driven from outside.
class Program {
 public:
  Program() {
    const std::string built = DirectoryPart(ExecutablePath()) + "quillpress.exe";
    exe_ = dir_.file("quillpress.exe");
    CopyFileA(built.c_str(), exe_.c_str(), FALSE);
  }
  ~Program() {
    if (process_.hProcess == nullptr) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      if (HWND form = FindTopLevel(process_.dwProcessId, kMainFormClass, nullptr)) {
        PostMessageA(form, WM_CLOSE, 0, 0);
      }
      if (WaitForSingleObject(process_.hProcess, 10000) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 99);
        WaitForSingleObject(process_.hProcess, 10000);
      }
    }
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  const testing::TempDir& dir() const { return dir_; }
  std::string file(const std::string& name) const { return dir_.file(name); }
  bool exists(const std::string& name) const {
    return GetFileAttributesA(file(name).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  // Starts the program in its folder with `arguments` (UTF-8).
  void start(const std::string& arguments = "") {
    std::wstring command = Widen("\"" + exe_ + "\"" + (arguments.empty() ? "" : " " + arguments));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    ASSERT_TRUE(CreateProcessW(Widen(exe_).c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, dir_.path().c_str(), &startup, &process_));
  }

  // The main window, once it is on screen.
  HWND window() {
    if (window_ == nullptr) {
      WaitFor([&] {
        window_ = FindTopLevel(process_.dwProcessId, kMainFormClass, "quillpress v1.1");
        return window_ != nullptr;
      });
    }
    return window_;
  }
  HWND control(ControlId id) { return GetDlgItem(window(), WindowIdOf(id)); }
  // A dialog box of the program (the file dialogs, the message boxes, the task dialog).
  HWND dialog(const char* caption) {
    HWND found = nullptr;
    WaitFor([&] { return (found = FindTopLevel(process_.dwProcessId, "#32770", caption)); });
    return found;
  }

  // A button's click, posted: the handler may open a modal dialog.
  void click(ControlId id) {
    PostMessageA(window(), WM_COMMAND, MAKEWPARAM(WindowIdOf(id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(control(id)));
  }
  bool idle() { return IsWindowEnabled(control(ControlId::btOpen)) != FALSE; }
  std::string status() { return TextOf(control(ControlId::StatusBar)); }
  bool waitForStatus(const std::string& text) {
    return WaitFor([&] { return status() == text; });
  }

  // Types `name` into the open dialog captioned `caption` and presses Open.
  void choose(const char* caption, const std::string& name) {
    const HWND box = dialog(caption);
    ASSERT_NE(box, nullptr) << caption;
    HWND field = GetDlgItem(box, kFileNameCombo);
    if (field == nullptr) field = GetDlgItem(box, kFileNameEdit);
    ASSERT_NE(field, nullptr);
    const std::wstring wide = Widen(name);
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
  }
  // In the open dialog captioned `caption`: into the program's folder first (sent: it opens
  // nothing), then the names in it, chosen at once.
  void chooseInItsFolder(const char* caption, const std::vector<std::string>& names) {
    const HWND box = dialog(caption);
    ASSERT_NE(box, nullptr) << caption;
    HWND field = GetDlgItem(box, kFileNameCombo);
    if (field == nullptr) field = GetDlgItem(box, kFileNameEdit);
    const std::wstring folder = dir_.path().wstring() + L"\\";
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    std::string quoted;
    for (const std::string& name : names)
      quoted += (quoted.empty() ? "\"" : " \"") + name + "\"";
    choose(caption, quoted);
  }
  // Presses `button` of the dialog captioned `caption`.
  void answer(const char* caption, int button) {
    const HWND box = dialog(caption);
    ASSERT_NE(box, nullptr) << caption;
    const HWND pressed = GetDlgItem(box, button);
    ASSERT_NE(pressed, nullptr) << "button " << button;
    PostMessageA(pressed, BM_CLICK, 0, 0);
  }

  int setting(const char* key, int otherwise) const {
    return static_cast<int>(
        GetPrivateProfileIntA("Main", key, otherwise, file("quillpress.ini").c_str()));
  }
  std::string settingText(const char* key) const {
    char value[1024] = {};
    GetPrivateProfileStringA("Main", key, "", value, sizeof value, file("quillpress.ini").c_str());
    return value;
  }

  DWORD process() const { return process_.dwProcessId; }
  HANDLE processHandle() const { return process_.hProcess; }
  // Waits for the program to end: its exit code, or -1 when it does not.
  long exitCode() {
    if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(kTimeoutMs)) != WAIT_OBJECT_0)
      return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<long>(code);
  }

 private:
  testing::TempDir dir_;
  std::string exe_;
  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
};

bool IsDocument(const std::string& path) {
  return testing::ReadFile(path).rfind("<!DOCTYPE HTML PUBLIC", 0) == 0;
}

TEST(Win32Window, OpensCentredWithItsCaptionAndControls) {
  Program program;
  program.start();
  const HWND window = program.window();
  ASSERT_NE(window, nullptr);
  RECT client{};
  GetClientRect(window, &client);
  // 485 x 261 at 96 dpi, scaled for the screen's.
  const UINT dpi = GetDpiForWindow(window);
  EXPECT_EQ(client.right, MulDiv(kClientWidth, static_cast<int>(dpi), 96));
  EXPECT_EQ(client.bottom, MulDiv(kClientHeight, static_cast<int>(dpi), 96));
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  EXPECT_NE(style & WS_MINIMIZEBOX, 0);
  EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
  for (const ControlInfo& info : kControls) {
    SCOPED_TRACE(info.name);
    ASSERT_NE(program.control(info.id), nullptr);
  }
  EXPECT_EQ(TextOf(program.control(ControlId::btOpen)), "&Open and convert");
  EXPECT_EQ(TextOf(program.control(ControlId::lbCSS)), "No CSS specified");
  EXPECT_EQ(TextOf(program.control(ControlId::btRegistry)), "Create shell shortcut");
  EXPECT_EQ(TextOf(program.control(ControlId::spMinLength)), "50");
}

TEST(Win32Window, EachCheckBoxWritesItsKey) {
  Program program;
  program.start();
  for (const OptionBox& option : kOptionBoxes) {
    SCOPED_TRACE(option.key);
    const HWND box = program.control(option.box);
    const bool before = SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    EXPECT_EQ(before, option.defaultValue);
    SendMessageA(box, BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return program.setting(option.key, -1) == (before ? 0 : 1); }));
    SendMessageA(box, BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return program.setting(option.key, -1) == (before ? 1 : 0); }));
  }
}

TEST(Win32Window, TheSpinFieldClampsToItsRangeWhenLeft) {
  Program program;
  program.start();
  const HWND field = program.control(ControlId::spMinLength);
  SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("5000"));
  // Leaving the field, as the focus moving on tells it.
  SendMessageA(program.window(), WM_COMMAND,
               MAKEWPARAM(WindowIdOf(ControlId::spMinLength), EN_KILLFOCUS),
               reinterpret_cast<LPARAM>(field));
  EXPECT_EQ(TextOf(field), "3000");
  EXPECT_TRUE(WaitFor([&] { return program.setting(keys::kMinLineLength, -1) == 3000; }));
}

TEST(Win32Window, TheStylesheetDialogStoresTheChoice) {
  Program program;
  const std::string css = program.dir().write("look.css", "p { margin: 0 }\r\n");
  program.start();
  program.click(ControlId::btSelCSS);
  program.choose("Select CSS file to include", css);
  EXPECT_TRUE(WaitFor([&] { return program.settingText(keys::kCSSFile) == css; }));
  EXPECT_EQ(program.setting(keys::kIncludeCSS, -1), 1);
  EXPECT_EQ(TextOf(program.control(ControlId::lbCSS)), css);
  EXPECT_EQ(SendMessageA(program.control(ControlId::chIncludeCSS), BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST(Win32Window, AConversionFillsTheProgressBarAndNamesTheResult) {
  Program program;
  std::string text;
  for (int i = 0; i < 500; ++i)
    text += "Line " + std::to_string(i) + "\r\n";
  const std::string source = program.dir().write("report.txt", text);
  program.start();
  program.click(ControlId::btOpen);
  program.choose("Open and convert to HTML", source);
  ASSERT_TRUE(program.waitForStatus("Finished"));
  ASSERT_TRUE(WaitFor([&] { return program.idle(); }));
  const HWND bar = program.control(ControlId::ProgressBar);
  const LRESULT maximum = SendMessageA(bar, PBM_GETRANGE, FALSE, 0);
  EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, TRUE, 0), 0);
  EXPECT_EQ(maximum, 500);
  EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), maximum);
  EXPECT_EQ(TextOf(program.control(ControlId::lbFilename)), "report.html");
  EXPECT_TRUE(IsDocument(program.file("report.html")));
}

TEST(Win32Window, AQueueOfThreeAnsweredYesToAllReplacesEveryDocument) {
  Program program;
  for (const char* name : {"a", "b", "c"}) {
    program.dir().write(std::string(name) + ".txt", std::string(name) + "\r\n");
    program.dir().write(std::string(name) + ".html", "old");
  }
  program.start();
  program.click(ControlId::btOpen);
  program.chooseInItsFolder("Open and convert to HTML", {"a.txt", "b.txt", "c.txt"});
  // The answers in the order of the question: Yes, Yes to All, No, No to All.
  const HWND box = program.dialog(kOverwriteCaption);
  ASSERT_NE(box, nullptr);
  std::vector<LONG> lefts;
  for (const int button : {IDYES, kYesToAllButton, IDNO, kNoToAllButton}) {
    RECT place{};
    GetWindowRect(GetDlgItem(box, button), &place);
    lefts.push_back(place.left);
  }
  EXPECT_TRUE(std::is_sorted(lefts.begin(), lefts.end()) &&
              std::adjacent_find(lefts.begin(), lefts.end()) == lefts.end());
  program.answer(kOverwriteCaption, kYesToAllButton);
  // A second question would hold the queue: it ends only when none came.
  ASSERT_TRUE(program.waitForStatus("Finished"));
  ASSERT_TRUE(WaitFor([&] { return program.idle(); }));
  for (const char* name : {"a.html", "b.html", "c.html"}) {
    EXPECT_TRUE(IsDocument(program.file(name))) << name;
  }
  EXPECT_EQ(TextOf(program.control(ControlId::lbFilename)), "c.html");
}

// Drops `paths` on the window as Explorer does: WM_DROPFILES with an HDROP, the DROPFILES header
// followed by the UTF-16 paths, each ending with a zero character, the list with one more. A
// handle of this process means nothing in the program's, so the block is written into the
// program's own memory, where a fixed global-memory block is its own address.
void Drop(Program& program, const std::vector<std::string>& paths) {
  std::wstring names;
  for (const std::string& path : paths)
    names += Widen(path) + L'\0';
  names += L'\0';
  std::string block(sizeof(DROPFILES), '\0');
  DROPFILES header{};
  header.pFiles = sizeof(DROPFILES);
  header.fWide = TRUE;
  std::memcpy(block.data(), &header, sizeof header);
  block.append(reinterpret_cast<const char*>(names.data()), names.size() * sizeof(wchar_t));
  void* remote = VirtualAllocEx(program.processHandle(), nullptr, block.size(),
                                MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  ASSERT_NE(remote, nullptr);
  ASSERT_TRUE(
      WriteProcessMemory(program.processHandle(), remote, block.data(), block.size(), nullptr));
  PostMessageA(program.window(), WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
}

TEST(Win32Window, ADropWhileBusyIsRefusedInTheStatusLine) {
  Program program;
  const std::string kept = program.dir().write("kept.txt", "text\r\n");
  program.dir().write("kept.html", "old");
  const std::string dropped = program.dir().write("dropped.txt", "text\r\n");
  program.start();
  program.click(ControlId::btOpen);
  program.choose("Open and convert to HTML", kept);
  // The job waits for the answer: the window is busy meanwhile.
  ASSERT_NE(program.dialog(kOverwriteCaption), nullptr);
  EXPECT_FALSE(program.idle());
  Drop(program, {dropped});
  EXPECT_TRUE(program.waitForStatus(kBusyDropStatus));
  program.answer(kOverwriteCaption, IDNO);
  ASSERT_TRUE(WaitFor([&] { return program.idle(); }));
  EXPECT_EQ(testing::ReadFile(program.file("kept.html")), "old");
  EXPECT_FALSE(program.exists("dropped.html"));
}

TEST(Win32Window, ADropWhileIdleConvertsTheFiles) {
  Program program;
  const std::string dropped = program.dir().write("dropped.txt", "text\r\n");
  program.start();
  Drop(program, {dropped});
  ASSERT_TRUE(program.waitForStatus("Finished"));
  EXPECT_TRUE(IsDocument(program.file("dropped.html")));
}

// Names a user has, in scripts no one ANSI code page holds together, and the titles of their
// documents: every character above U+007F a reference, as on Linux.
struct NamedText {
  const char* name;  // without ".txt"
  const char* title;
};
constexpr NamedText kNamedTexts[] = {
    {"caf\u00e9", "caf&#233;"},
    {"Stra\u00dfe \u0141\u00f3d\u017a", "Stra&#223;e &#321;&#243;d&#378;"},
    {"\u65e5\u672c\u8a9e", "&#26085;&#26412;&#35486;"},
    {"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac",
     "&#917;&#955;&#955;&#951;&#957;&#953;&#954;&#940;"},
    {"\u041a\u0438\u0440\u0438\u043b\u043b\u0438\u0446\u0430",
     "&#1050;&#1080;&#1088;&#1080;&#1083;&#1083;&#1080;&#1094;&#1072;"},
    {"\U0001F4DD notes", "&#128221; notes"},
};

// A text for each name in the program's folder (made by the wide file calls); their paths.
std::vector<std::string> WriteNamedTexts(const Program& program) {
  std::vector<std::string> paths;
  for (const NamedText& text : kNamedTexts)
    paths.push_back(program.dir().write(std::string(text.name) + ".txt", "text\r\n"));
  return paths;
}

void ExpectTitledDocuments(const Program& program) {
  for (const NamedText& text : kNamedTexts) {
    SCOPED_TRACE(text.title);
    const std::string document = testing::ReadFile(program.file(std::string(text.name) + ".html"));
    EXPECT_NE(document.find(std::string("<title>") + text.title + "</title>"), std::string::npos);
  }
}

std::string LastDocumentName() {
  return std::string(std::end(kNamedTexts)[-1].name) + ".html";
}

TEST(Win32Names, TheRightClickEntrysCommandConvertsEveryName) {
  Program program;
  std::string arguments;
  for (const std::string& path : WriteNamedTexts(program))
    arguments += (arguments.empty() ? "\"" : " \"") + path + "\"";
  program.start(arguments);
  EXPECT_EQ(program.exitCode(), 0);
  ExpectTitledDocuments(program);
}

TEST(Win32Names, TheOpenDialogConvertsEveryName) {
  Program program;
  WriteNamedTexts(program);
  program.start();
  program.click(ControlId::btOpen);
  std::vector<std::string> names;
  for (const NamedText& text : kNamedTexts)
    names.push_back(std::string(text.name) + ".txt");
  program.chooseInItsFolder("Open and convert to HTML", names);
  ASSERT_TRUE(WaitFor(
      [&] { return TextOf(program.control(ControlId::lbFilename)) == LastDocumentName(); }));
  ASSERT_TRUE(program.waitForStatus("Finished"));
  ExpectTitledDocuments(program);
}

TEST(Win32Names, ADropConvertsEveryName) {
  Program program;
  const std::vector<std::string> paths = WriteNamedTexts(program);
  program.start();
  Drop(program, paths);
  ASSERT_TRUE(WaitFor(
      [&] { return TextOf(program.control(ControlId::lbFilename)) == LastDocumentName(); }));
  ASSERT_TRUE(program.waitForStatus("Finished"));
  ExpectTitledDocuments(program);
}

// A stylesheet whose path no ANSI code page holds: chosen, shown, stored and read back at the
// next start.
TEST(Win32Names, AStylesheetOfAnyNameIsStoredAndShown) {
  Program program;
  const std::string css = program.dir().write("\u65e5\u672c\u8a9e.css", "p { margin: 0 }\r\n");
  program.start();
  program.click(ControlId::btSelCSS);
  program.choose("Select CSS file to include", css);
  ASSERT_TRUE(WaitFor([&] { return TextOf(program.control(ControlId::lbCSS)) == css; }));
  EXPECT_NE(testing::ReadFile(program.file("quillpress.ini")).find("CSSFile=" + css + "\r\n"),
            std::string::npos);
}

std::string RegistryDefault(const std::string& key) {
  char value[1024] = {};
  LONG size = sizeof value;
  if (RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), value, &size) != ERROR_SUCCESS)
    return "<none>";
  return value;
}

TEST(Win32Window, TheShortcutButtonWritesAndRemovesTheRegistryEntry) {
  const testing::RegistryEntryLock lock;
  const std::string type = RegistryDefault(".txt");
  ASSERT_NE(type, "<none>") << "the Wine prefix needs HKCR\\.txt (scripts/test-windows)";
  const std::string command = type + "\\shell\\quillpress\\command";
  Program program;
  program.start();
  const HWND button = program.control(ControlId::btRegistry);
  ASSERT_EQ(TextOf(button), kCreateShortcut);
  program.click(ControlId::btRegistry);
  ASSERT_TRUE(WaitFor([&] { return TextOf(button) == kRemoveShortcut; }));
  EXPECT_EQ(RegistryDefault(command), "\"" + program.file("quillpress.exe") + "\" \"%1\"");
  program.click(ControlId::btRegistry);
  ASSERT_TRUE(WaitFor([&] { return TextOf(button) == kCreateShortcut; }));
  EXPECT_EQ(RegistryDefault(type + "\\shell\\quillpress"), "<none>");
}

TEST(Win32Window, ClosingDuringAJobLeavesNoPartOfADocument) {
  Program program;
  {
    // Long enough to be closed while converting: more than a second under Wine.
    std::string text;
    for (int i = 0; i < 8'000'000; ++i)
      text += "a line of text\r\n";
    program.dir().write("big.txt", text);
  }
  program.start();
  program.click(ControlId::btOpen);
  program.choose("Open and convert to HTML", program.file("big.txt"));
  const HWND bar = program.control(ControlId::ProgressBar);
  ASSERT_TRUE(WaitFor([&] { return SendMessageA(bar, PBM_GETPOS, 0, 0) > 0; }));
  PostMessageA(program.window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(program.exitCode(), 0);
  // The job stops at its next line and leaves nothing; on a machine fast enough to end it before
  // the close arrives, the document is whole. Never a part of one, nor a temporary file.
  // (The settings file beside the program holds the open dialog's folder.)
  std::vector<std::string> left;
  for (const std::string& name : testing::ListDir(program.dir().path())) {
    if (name.rfind("quillpress.ini", 0) != 0) left.push_back(name);
  }
  if (left.size() == 3) {
    EXPECT_EQ(left, (std::vector<std::string>{"big.html", "big.txt", "quillpress.exe"}));
    const std::string document = testing::ReadFile(program.file("big.html"));
    EXPECT_TRUE(IsDocument(program.file("big.html")));
    EXPECT_TRUE(document.ends_with("</html>\r\n"));
  } else {
    EXPECT_EQ(left, (std::vector<std::string>{"big.txt", "quillpress.exe"}));
  }
}

// The command-line mode: while the job asks its question, the program's icon is in the
// notification area (asking the area to change it succeeds only for an icon that is there).
TEST(Win32CommandLine, ShowsTheNotificationIconWhileConverting) {
  Program program;
  program.dir().write("notes.txt", "text\r\n");
  program.dir().write("notes.html", "old");
  program.start("notes.txt");
  ASSERT_NE(program.dialog(kOverwriteCaption), nullptr);
  // The icon's own window is hidden.
  const HWND hidden = FindTopLevel(program.process(), kTrayWindowClass, nullptr, false);
  ASSERT_NE(hidden, nullptr);
  NOTIFYICONDATAA icon{};
  icon.cbSize = sizeof icon;
  icon.hWnd = hidden;
  icon.uID = kTrayIconId;
  EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &icon));
  program.answer(kOverwriteCaption, IDYES);
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_TRUE(IsDocument(program.file("notes.html")));
  EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &icon));
}

// Stop in the icon's menu (its command, as the menu sends it) ends a long run: no document, the old
// one kept, and the exit code of a stopped run.
TEST(Win32CommandLine, StopInTheIconsMenuEndsTheRun) {
  Program program;
  {
    std::string text;
    for (int i = 0; i < 8'000'000; ++i)
      text += "a line of text\r\n";
    program.dir().write("big.txt", text);
  }
  program.dir().write("big.html", "old");
  program.start("big.txt");
  program.answer(kOverwriteCaption, IDYES);
  HWND hidden = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    hidden = FindTopLevel(program.process(), kTrayWindowClass, nullptr, false);
    return hidden != nullptr;
  }));
  PostMessageA(hidden, WM_COMMAND, kTrayStopCommand, 0);
  EXPECT_EQ(program.exitCode(), 3);
  EXPECT_EQ(testing::ReadFile(program.file("big.html")), "old");
  EXPECT_EQ(testing::ListDir(program.dir().path()),
            (std::vector<std::string>{"big.html", "big.txt", "quillpress.exe"}));
}

}  // namespace
}  // namespace quillpress
