// What the desktop shell hands to the system for a path or an address, and how it finds the
// text editor (with stand-in launchers on the PATH).
#include "platform/shell_desktop.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <filesystem>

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
// Stand-ins for xdg-mime, gtk-launch and gio in a folder that is the whole PATH; each launcher
// writes its arguments, one per line, to a file of its own name.
class TextEditorLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedPath_ = qgetenv("PATH");
    savedDataHome_ = qgetenv("XDG_DATA_HOME");
    fs::create_directory(dir_.path() / "bin");
    script("xdg-mime", "echo editor.desktop\n");
    qputenv("PATH", QByteArray::fromStdString(dir_.file("bin")));
    fs::create_directories(dir_.path() / "data" / "applications");
    dir_.write("data/applications/editor.desktop", "[Desktop Entry]\nType=Application\n");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir_.file("data")));
  }
  void TearDown() override {
    qputenv("PATH", savedPath_);
    if (savedDataHome_.isNull()) {
      qunsetenv("XDG_DATA_HOME");
    } else {
      qputenv("XDG_DATA_HOME", savedDataHome_);
    }
  }

  void script(const std::string& name, const std::string& body) {
    const std::string path = dir_.write("bin/" + name, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all);
  }
  void recordingLauncher(const std::string& name, int status) {
    script(name, "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + dir_.file(name + ".args") +
                     "'\nexit " + std::to_string(status) + "\n");
  }
  std::string arguments(const std::string& name) {
    const std::string path = dir_.file(name + ".args");
    return fs::exists(path) ? ReadFile(path) : std::string("(not run)");
  }

  TempDir dir_;
  QByteArray savedPath_;
  QByteArray savedDataHome_;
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
TEST_F(TextEditorLaunchTest, AnEditorThatCannotBeStartedIsAFailureNotABrowser) {
  recordingLauncher("gtk-launch", 1);
  recordingLauncher("gio", 2);
  recordingLauncher("xdg-open", 0);
  EXPECT_FALSE(DesktopShell().edit(dir_.file("quillpress.ent")));
  EXPECT_EQ(arguments("xdg-open"), "(not run)");
}

// Headless, the desktop has no program for any file or address.
TEST_F(TextEditorLaunchTest, NothingToOpenWithIsAFailure) {
  // An editor is registered, but there is no launcher to start it.
  EXPECT_FALSE(DesktopShell().edit(dir_.file("quillpress.ent")));
  // No editor registered: the file goes to the desktop, not to a launcher.
  script("xdg-mime", "exit 0\n");
  recordingLauncher("gtk-launch", 0);
  EXPECT_FALSE(DesktopShell().edit(dir_.file("quillpress.ent")));
  EXPECT_EQ(arguments("gtk-launch"), "(not run)");
  EXPECT_FALSE(DesktopShell().open(dir_.file("book.html")));
  EXPECT_FALSE(DesktopShell().explore(dir_.path().string()));
}
#endif

}  // namespace
}  // namespace quillpress
