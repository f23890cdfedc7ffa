// What the desktop shell hands to the system for a path or an address, and how it finds the
// text editor (with stand-in launchers on the PATH).
#include "platform/shell_desktop.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QThread>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace quillpress {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;

TEST(DesktopShellTest, WebAddressesStayAddressesAndEverythingElseIsALocalFile) {
  EXPECT_EQ(ShellUrl("https://orrinvale.example/"), QUrl("https://orrinvale.example/"));
  EXPECT_EQ(ShellUrl("HTTP://Example.org/a?b=c"), QUrl("HTTP://Example.org/a?b=c"));
  // A path with characters that mean something in a URL or to a shell stays one local file.
  const QUrl file = ShellUrl("/tmp/my report #1 & co?.html");
  EXPECT_TRUE(file.isLocalFile());
  EXPECT_EQ(file.toLocalFile(), "/tmp/my report #1 & co?.html");
  EXPECT_TRUE(ShellUrl("httpdocs/index.html").isLocalFile());
}

#ifndef _WIN32
// Stand-ins for xdg-mime, gtk-launch, gio and the terminal in a folder that is the whole PATH;
// each launcher writes its arguments, one per line, to a file of its own name. The user's and the
// system's data folders are the test's own.
class TextEditorLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables)
      saved_.push_back(qgetenv(name));
    fs::create_directory(dir_.path() / "bin");
    script("xdg-mime", "echo editor.desktop\n");
    qputenv("PATH", QByteArray::fromStdString(dir_.file("bin")));
    fs::create_directories(dir_.path() / "data" / "applications");
    fs::create_directories(dir_.path() / "system" / "applications");
    entry("editor.desktop", "cat %f");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir_.file("data")));
    qputenv("XDG_DATA_DIRS", QByteArray::fromStdString(dir_.file("system")));
    qunsetenv("VISUAL");
    qunsetenv("EDITOR");
  }
  void TearDown() override {
    for (std::size_t i = 0; i < std::size(kVariables); ++i) {
      if (saved_[i].isNull()) {
        qunsetenv(kVariables[i]);
      } else {
        qputenv(kVariables[i], saved_[i]);
      }
    }
  }

  void script(const std::string& name, const std::string& body) {
    const std::string path = dir_.write("bin/" + name, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all);
  }
  void recordingLauncher(const std::string& name, int status) {
    // Written whole, then renamed into place, so that a reader never sees half of it.
    const std::string record = dir_.file(name + ".args");
    script(name, "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record +
                     ".part'\n/bin/mv '" + record + ".part' '" + record + "'\nexit " +
                     std::to_string(status) + "\n");
  }
  // A user's application entry for text files that runs `exec`.
  void entry(const std::string& id, const std::string& exec) {
    dir_.write("data/applications/" + id, "[Desktop Entry]\nType=Application\nName=" + id +
                                              "\nExec=" + exec + "\nMimeType=text/plain;\n");
  }
  std::string arguments(const std::string& name) {
    const std::string path = dir_.file(name + ".args");
    return fs::exists(path) ? ReadFile(path) : std::string("(not run)");
  }

  static constexpr const char* kVariables[] = {"PATH", "XDG_DATA_HOME", "XDG_DATA_DIRS", "VISUAL",
                                               "EDITOR"};
  TempDir dir_;
  std::vector<QByteArray> saved_;
};

TEST_F(TextEditorLaunchTest, StartsTheDefaultEditorWithThePathAsOneArgument) {
  recordingLauncher("gtk-launch", 0);
  recordingLauncher("gio", 0);
  const std::string list = dir_.file("my list; rm -rf $HOME.ent");
  EXPECT_TRUE(DesktopShell().edit(list));
  EXPECT_EQ(arguments("gtk-launch"), "editor.desktop\n" + list + "\n");
  EXPECT_EQ(arguments("gio"), "(not run)");
}

TEST_F(TextEditorLaunchTest, FallsBackToGioWithTheDesktopFilesPath) {
  recordingLauncher("gtk-launch", 1);
  recordingLauncher("gio", 0);
  const std::string list = dir_.file("quillpress.ent");
  EXPECT_TRUE(DesktopShell().edit(list));
  EXPECT_EQ(arguments("gio"),
            "launch\n" + dir_.file("data/applications/editor.desktop") + "\n" + list + "\n");
}

// When the desktop's program for text files is quillpress (an earlier version made itself so),
// the list goes to another editor, never to quillpress, which would convert it.
TEST_F(TextEditorLaunchTest, QuillpressIsNeverTheEditor) {
  recordingLauncher("gtk-launch", 0);
  const std::string list = dir_.file("quillpress.ent");
  struct Case {
    const char* name;
    std::string defaultId;
    std::string quillpressExec;
  };
  for (const Case& c :
       {Case{"the package's entry", "example.orrinvale.quillpress.desktop", "quillpress %F"},
        Case{"an earlier right-click entry", "quillpress.desktop",
             "\"/opt/my apps/quillpress\" %F"},
        Case{"a copy under another id", "aaa.desktop", "/usr/bin/quillpress %F"}}) {
    SCOPED_TRACE(c.name);
    entry(c.defaultId, c.quillpressExec);
    script("xdg-mime", "echo " + c.defaultId + "\n");
    EXPECT_TRUE(DesktopShell().edit(list));
    EXPECT_EQ(arguments("gtk-launch"), "editor.desktop\n" + list + "\n");
    fs::remove(dir_.file("data/applications/" + c.defaultId));
  }
}

// No program for text files but quillpress: $VISUAL, else $EDITOR, in a terminal window, with
// the path as one argument.
TEST_F(TextEditorLaunchTest, WithoutAnEditorEntryTheUsersEditorRunsInATerminal) {
  fs::remove(dir_.file("data/applications/editor.desktop"));
  entry("quillpress.desktop", "quillpress %F");
  script("xdg-mime", "echo quillpress.desktop\n");
  // The terminal runs what follows -e.
  script("x-terminal-emulator", "[ \"$1\" = -e ] && shift && exec \"$@\"\nexit 9\n");
  recordingLauncher("my-editor", 0);
  const std::string list = dir_.file("it's \"my\" $list.ent");
  struct Case {
    const char* name;
    const char* visual;
    const char* editor;
    std::string recorded;
  };
  for (const Case& c :
       {Case{"VISUAL with an argument", "my-editor --wait", "false", "--wait\n" + list + "\n"},
        Case{"EDITOR alone", "", "my-editor", list + "\n"}}) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_.file("my-editor.args"));
    qputenv("VISUAL", c.visual);
    qputenv("EDITOR", c.editor);
    EXPECT_TRUE(DesktopShell().edit(list));
    // The terminal runs on its own; its editor has written once the file is complete.
    for (int i = 0; i < 500 && arguments("my-editor") == "(not run)"; ++i)
      QThread::msleep(10);
    EXPECT_EQ(arguments("my-editor"), c.recorded);
  }
}

// Headless, the desktop has no program for any file or address.
TEST_F(TextEditorLaunchTest, NothingToOpenWithIsAFailure) {
  // An editor is registered, but there is no launcher to start it.
  EXPECT_FALSE(DesktopShell().edit(dir_.file("quillpress.ent")));
  // No editor registered, and none named by the environment: nothing is started, the file does
  // not go to whatever its type would be opened with.
  fs::remove(dir_.file("data/applications/editor.desktop"));
  script("xdg-mime", "exit 0\n");
  recordingLauncher("gtk-launch", 0);
  recordingLauncher("xdg-open", 0);
  EXPECT_FALSE(DesktopShell().edit(dir_.file("quillpress.ent")));
  EXPECT_EQ(arguments("gtk-launch"), "(not run)");
  EXPECT_EQ(arguments("xdg-open"), "(not run)");
  // $VISUAL without a terminal to run it in.
  qputenv("VISUAL", "vi");
  EXPECT_FALSE(DesktopShell().edit(dir_.file("quillpress.ent")));
  EXPECT_FALSE(DesktopShell().open(dir_.file("book.html")));
  EXPECT_FALSE(DesktopShell().explore(dir_.path().string()));
}
#endif

}  // namespace
}  // namespace quillpress
