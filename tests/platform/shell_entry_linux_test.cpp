#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/file_io.h"
#include "desktop_test_support.h"
#include "platform/shell_entry.h"
#include "test_support.h"

namespace quillpress {
namespace {

namespace fs = std::filesystem;
using testing::DesktopEntryValue;
using testing::ExpandExec;
using testing::FindInPath;
using testing::ReadFile;
using testing::RunProcess;
using testing::ScopedEnv;
using testing::TempDir;

std::vector<std::string> Tree(const std::string& root);

// The files of the entry below the data folder: where each keeps its command, and its type.
struct ActionFile {
  const char* path;
  const char* group;  // of the Exec key
  const char* type;   // Type= in [Desktop Entry]; empty for the script
  bool executable;
};
const ActionFile kActionFiles[] = {
    {"file-manager/actions/quillpress.desktop", "X-Action-Profile text", "Action", false},
    {"kio/servicemenus/quillpress.desktop", "Desktop Action quillpressConvert", "Service", true},
    {"nemo/actions/quillpress.nemo_action", "Nemo Action", "", false},
    {"nautilus/scripts/Convert to HTML with quillpress", "", "", true},
};

// Every case works in a data folder of its own (with a space in its name), named by
// XDG_DATA_HOME for the time of the case.
class DesktopShellEntryTest : public ::testing::Test {
 protected:
  std::string entryPath() const { return dataHome_ + "/file-manager/actions/quillpress.desktop"; }
  std::string iconPath() const { return dataHome_ + "/icons/hicolor/scalable/apps/quillpress.svg"; }
  std::string entryText() const { return ReadFile(entryPath()); }
  // The command line of the main action for `files`.
  std::vector<std::string> actionCommand(const std::vector<std::string>& files) const {
    const auto exec = DesktopEntryValue(entryText(), "Exec", "X-Action-Profile text");
    if (!exec) {
      ADD_FAILURE() << entryText();
      return {};
    }
    return ExpandExec(*exec, files);
  }

  TempDir temp_;
  const std::string dataHome_ = temp_.file("data home");
  const ScopedEnv xdgDataHome_{"XDG_DATA_HOME", dataHome_};
};

TEST_F(DesktopShellEntryTest, CreateWritesTheFileManagersActionsForTextFiles) {
  const std::string exe = "/opt/quill press/$bin/quillpress";
  CreateShellEntry(exe)->create();
  // A selection of several files reaches one process.
  const std::vector<std::string> files = {"/home/u/notes/to do.txt", "/home/u/b.txt"};
  for (const ActionFile& file : kActionFiles) {
    SCOPED_TRACE(file.path);
    const std::string path = dataHome_ + "/" + file.path;
    ASSERT_TRUE(IsRegularFile(path));
    const std::string text = ReadFile(path);
    const bool executable =
        (fs::status(path).permissions() & fs::perms::owner_exec) != fs::perms::none;
    EXPECT_EQ(executable, file.executable);
    if (std::string(file.group).empty()) {
      // The script: run with stand-in files, it names them after "--".
      EXPECT_NE(text.find("exec '/opt/quill press/$bin/quillpress' -- \"$@\""), std::string::npos)
          << text;
      continue;
    }
    if (std::string(file.type).empty()) {
      EXPECT_EQ(DesktopEntryValue(text, "Mimetypes", file.group), "text/plain;");
      // For text files only: an Extensions key would let Nemo offer it for any file.
      EXPECT_FALSE(DesktopEntryValue(text, "Extensions", file.group).has_value()) << text;
    } else {
      EXPECT_EQ(DesktopEntryValue(text, "Type"), file.type);
      // Hidden by the desktop once the program is gone.
      EXPECT_EQ(DesktopEntryValue(text, "TryExec"), exe);
    }
    const auto exec = DesktopEntryValue(text, "Exec", file.group);
    ASSERT_TRUE(exec.has_value()) << text;
    EXPECT_EQ(ExpandExec(*exec, files), (std::vector<std::string>{exe, files[0], files[1]}));
  }
  EXPECT_EQ(DesktopEntryValue(entryText(), "MimeTypes", "X-Action-Profile text"), "text/plain;");
  // No application entry: nothing that could become the program that opens text files.
  EXPECT_FALSE(fs::exists(dataHome_ + "/applications"));
  // The icon that the actions name, byte for byte the program's icon.
  EXPECT_EQ(ReadFile(iconPath()), ReadFile(QUILLPRESS_ICON_SOURCE));
}

TEST_F(DesktopShellEntryTest, CreateAndRemoveRoundTrip) {
  const std::string exe = "/usr/bin/quillpress";
  EXPECT_FALSE(CreateShellEntry(exe)->exists());
  CreateShellEntry(exe)->create();
  // A later start of the program finds the entry.
  EXPECT_TRUE(CreateShellEntry(exe)->exists());

  CreateShellEntry(exe)->remove();
  EXPECT_FALSE(CreateShellEntry(exe)->exists());
  for (const ActionFile& file : kActionFiles)
    EXPECT_FALSE(PathExists(dataHome_ + "/" + file.path)) << file.path;
  EXPECT_FALSE(PathExists(iconPath()));
  EXPECT_FALSE(PathExists(dataHome_));
  EXPECT_NO_THROW(CreateShellEntry(exe)->remove());
}

// With the default data folder, ~/.local and ~/.local/share go with the entry when it made them,
// and stay when they were there before.
TEST_F(DesktopShellEntryTest, TheDefaultDataFolderGoesOnlyIfTheEntryMadeIt) {
  const std::string home = temp_.file("home");
  const ScopedEnv homeVariable("HOME", home);
  const ScopedEnv defaultData("XDG_DATA_HOME", std::nullopt);
  struct Case {
    const char* name;
    std::vector<std::string> before;
  };
  for (const Case& c : {Case{"a new home", {}}, Case{"~/.local there", {".local/"}},
                        Case{"~/.local/share there", {".local/", ".local/share/"}}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home);
    fs::create_directories(home);
    for (const std::string& folder : c.before)
      fs::create_directories(home + "/" + folder);
    const auto entry = CreateShellEntry("/usr/bin/quillpress");
    entry->create();
    ASSERT_TRUE(IsRegularFile(home + "/.local/share/file-manager/actions/quillpress.desktop"));
    entry->remove();
    EXPECT_EQ(Tree(home), c.before);
  }
}

// What xdg-mime and gio name as the program for text files, for a user whose data folder is the
// test's and whose system data is `systemData`: "default=...;registered=...".
std::string TextFileHandlers(const TempDir& temp, const std::string& systemData) {
  const std::string config = temp.file("config");
  const std::vector<std::string> environment = {
      "HOME=" + temp.file("home"), "XDG_CONFIG_HOME=" + config, "XDG_CONFIG_DIRS=" + config,
      "XDG_DATA_DIRS=" + systemData};
  const std::vector<std::string> unset = {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                                          "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"};
  const std::string out = temp.file("mime.out");
  RunProcess({FindInPath("xdg-mime"), "query", "default", "text/plain"}, unset, environment, out);
  std::string result = "default=" + ReadFile(out);
  RunProcess({FindInPath("gio"), "mime", "text/plain"}, unset, environment, out);
  const std::string gio = ReadFile(out);
  result += ";quillpress in gio: ";
  result += gio.find("quillpress") != std::string::npos ? "yes" : "no";
  return result;
}

// A double click on a text file opens what it opened before the entry was made: with a text
// editor installed, that editor; with none, nothing (never quillpress).
TEST_F(DesktopShellEntryTest, NeverBecomesTheProgramThatOpensTextFiles) {
  if (FindInPath("xdg-mime").empty() || FindInPath("gio").empty() ||
      FindInPath("update-desktop-database").empty()) {
    GTEST_SKIP() << "xdg-mime (xdg-utils), gio or update-desktop-database is not installed";
  }
  struct Case {
    const char* name;
    bool editorInstalled;
    std::string handlers;
  };
  for (const Case& c :
       {Case{"with a text editor", true,
             "default=editor.desktop\n;quillpress in "
             "gio: no"},
        Case{"with no other program for text", false, "default=;quillpress in gio: no"}}) {
    SCOPED_TRACE(c.name);
    const TempDir system;
    fs::create_directories(system.path() / "applications");
    if (c.editorInstalled) {
      system.write("applications/editor.desktop",
                   "[Desktop Entry]\nType=Application\nName=Editor\nExec=cat %f\n"
                   "MimeType=text/plain;\n");
    }
    RunProcess({FindInPath("update-desktop-database"), system.file("applications")}, {}, {},
               temp_.file("refresh.log"));
    EXPECT_EQ(TextFileHandlers(temp_, system.path().string()), c.handlers) << "before";
    const auto entry = CreateShellEntry(QUILLPRESS_EXE);
    entry->create();
    EXPECT_EQ(TextFileHandlers(temp_, system.path().string()), c.handlers) << "with the entry";
    entry->remove();
    EXPECT_EQ(TextFileHandlers(temp_, system.path().string()), c.handlers) << "after";
  }
}

// Earlier versions made an application entry for text files, which could become their default;
// it counts as the entry, so the button offers to remove it, and goes with the removal together
// with the folders and the MIME cache it recorded.
TEST_F(DesktopShellEntryTest, AnEarlierVersionsApplicationEntryIsFoundAndRemoved) {
  fs::create_directories(dataHome_ + "/applications");
  WriteWholeFile(dataHome_ + "/applications/quillpress.desktop",
                 "[Desktop Entry]\nType=Application\nName=quillpress\nExec=/usr/bin/quillpress "
                 "%F\nNoDisplay=true\nMimeType=text/plain;\n"
                 "X-Quillpress-Created=applications/mimeinfo.cache;applications;\n");
  WriteWholeFile(dataHome_ + "/applications/mimeinfo.cache",
                 "[MIME Cache]\ntext/plain=quillpress.desktop;\n");
  const auto entry = CreateShellEntry("/usr/bin/quillpress");
  EXPECT_TRUE(entry->exists());
  entry->remove();
  EXPECT_FALSE(entry->exists());
  if (!FindInPath("update-desktop-database").empty()) {
    EXPECT_FALSE(fs::exists(dataHome_ + "/applications"));
  }
  EXPECT_FALSE(fs::exists(dataHome_ + "/applications/quillpress.desktop"));
}

// Everything below `root`, relative to it and sorted; folders end with "/".
std::vector<std::string> Tree(const std::string& root) {
  std::vector<std::string> entries;
  if (!fs::exists(root)) return entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = fs::relative(entry.path(), root).string();
    if (entry.is_directory()) name += "/";
    entries.push_back(name);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

TEST_F(DesktopShellEntryTest, RemovalTakesAwayWhatCreationBroughtAndNothingElse) {
  const bool cacheTool = !FindInPath("update-desktop-database").empty();
  struct Case {
    const char* name;
    std::vector<std::string> foldersBefore;
    std::vector<std::pair<std::string, std::string>> filesBefore;
  };
  const Case cases[] = {
      {"a data folder of its own", {}, {}},
      {"an empty icon folder chain of the user's", {"icons/hicolor/scalable/apps"}, {}},
      {"the file managers' folders of the user's",
       {"kio/servicemenus", "nemo/actions", "nautilus/scripts", "file-manager/actions"},
       {}},
      {"another program's icon and entry",
       {},
       {{"icons/hicolor/scalable/apps/other.svg", "<svg/>"},
        {"applications/other.desktop",
         "[Desktop Entry]\nType=Application\nName=other\nExec=other %f\nMimeType=text/plain;\n"}}},
      {"a MIME cache that lists nothing, made before",
       {"applications"},
       {{"applications/mimeinfo.cache", "[MIME Cache]\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dataHome_);
    fs::create_directories(dataHome_);
    for (const std::string& folder : c.foldersBefore)
      fs::create_directories(dataHome_ + "/" + folder);
    for (const auto& [name, bytes] : c.filesBefore) {
      fs::create_directories(fs::path(dataHome_ + "/" + name).parent_path());
      WriteWholeFile(dataHome_ + "/" + name, bytes);
    }
    if (cacheTool && !c.filesBefore.empty() && c.foldersBefore.empty()) {
      RunProcess({FindInPath("update-desktop-database"), dataHome_ + "/applications"}, {}, {},
                 temp_.file("refresh.log"));
    }
    const std::vector<std::string> before = Tree(dataHome_);

    const auto entry = CreateShellEntry("/usr/bin/quillpress");
    entry->create();
    ASSERT_TRUE(IsRegularFile(iconPath()));
    ASSERT_TRUE(IsRegularFile(entryPath()));
    entry->remove();
    EXPECT_EQ(Tree(dataHome_), before);
  }
}

TEST_F(DesktopShellEntryTest, WhatFilledMeanwhileStaysAndAnEntryMadeTwiceKeepsItsRecord) {
  const auto entry = CreateShellEntry("/usr/bin/quillpress");
  entry->create();
  // Made again over itself: the folders are there now, but were brought by the first creation.
  entry->create();
  WriteWholeFile(dataHome_ + "/icons/hicolor/scalable/apps/other.svg", "<svg/>");
  entry->remove();
  EXPECT_EQ(Tree(dataHome_),
            (std::vector<std::string>{"icons/", "icons/hicolor/", "icons/hicolor/scalable/",
                                      "icons/hicolor/scalable/apps/",
                                      "icons/hicolor/scalable/apps/other.svg"}));
}

TEST_F(DesktopShellEntryTest, AnEditedRecordRemovesNothingOfSomebodyElse) {
  const auto entry = CreateShellEntry("/usr/bin/quillpress");
  fs::create_directories(dataHome_ + "/icons/hicolor/scalable/apps");
  fs::create_directories(dataHome_ + "/fonts");
  fs::create_directories(temp_.file("outside"));
  entry->create();
  // Somebody adds folders of theirs to the record.
  std::string text = entryText();
  const std::size_t key = text.find("X-Quillpress-Created=");
  ASSERT_NE(key, std::string::npos) << text;
  text.insert(key + std::string("X-Quillpress-Created=").size(),
              "fonts;../outside;" + temp_.file("outside") + ";icons/hicolor;");
  WriteWholeFile(entryPath(), text);
  entry->remove();
  EXPECT_TRUE(fs::is_directory(dataHome_ + "/fonts"));
  EXPECT_TRUE(fs::is_directory(temp_.file("outside")));
  EXPECT_TRUE(fs::is_directory(dataHome_ + "/icons/hicolor/scalable/apps"));
}

TEST_F(DesktopShellEntryTest, WorksWithoutTheMimeCacheTool) {
  const TempDir emptyPath;
  const ScopedEnv path("PATH", emptyPath.path().string());
  const auto entry = CreateShellEntry("/usr/bin/quillpress");
  entry->create();
  EXPECT_TRUE(entry->exists());
  entry->remove();
  EXPECT_FALSE(entry->exists());
}

TEST_F(DesktopShellEntryTest, ARelativeExecutablePathIsMadeAbsolute) {
  CreateShellEntry("bin/quillpress")->create();
  const auto arguments = actionCommand({"/tmp/a.txt"});
  ASSERT_EQ(arguments.size(), 2u);
  EXPECT_EQ(arguments[0], (fs::current_path() / "bin/quillpress").string());
}

// A program that the command search finds is named bare, so the entry survives an upgrade that
// replaces the file; one that it does not find (or finds another of that name first) by its path.
TEST_F(DesktopShellEntryTest, AnInstalledProgramIsRunThroughTheCommandSearch) {
  const std::string bin = temp_.file("bin");
  const std::string other = temp_.file("other");
  fs::create_directories(bin);
  fs::create_directories(other);
  const std::string program = bin + "/quillpress";
  temp_.write("bin/quillpress", "#!/bin/sh\n");
  temp_.write("other/quillpress", "#!/bin/sh\n");
  fs::permissions(program, fs::perms::owner_all);
  fs::permissions(other + "/quillpress", fs::perms::owner_all);
  struct Case {
    const char* name;
    std::string path;
    std::string command;
  };
  for (const Case& c : {Case{"Found", "/nonexistent:" + bin, "quillpress"},
                        Case{"NotOnThePath", "/nonexistent", program},
                        Case{"AnotherFoundFirst", other + ":" + bin, program}}) {
    const ScopedEnv path("PATH", c.path);
    CreateShellEntry(program)->create();
    const auto command = actionCommand({"/tmp/a.txt"});
    ASSERT_FALSE(command.empty()) << c.name;
    EXPECT_EQ(command.front(), c.command) << c.name;
  }
}

// Something in the way of a file to write stops root as well as anybody else.
TEST_F(DesktopShellEntryTest, AnUnwritablePlaceRaisesTheMessageAndLeavesNothingBehind) {
  struct Case {
    const char* name;
    std::string blocker;  // what stands in the way
    bool blockerIsFolder;
    std::string failedPath;
  };
  const Case cases[] = {
      {"a file where the actions folder goes", dataHome_ + "/file-manager", false, entryPath()},
      {"a folder where the entry goes", entryPath(), true, entryPath()},
      {"a file where the icon folder goes", dataHome_ + "/icons", false, iconPath()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dataHome_);
    if (c.blockerIsFolder) {
      fs::create_directories(c.blocker);
    } else {
      fs::create_directories(fs::path(c.blocker).parent_path());
      WriteWholeFile(c.blocker, "in the way");
    }
    const auto entry = CreateShellEntry("/usr/bin/quillpress");
    try {
      entry->create();
      ADD_FAILURE() << "create() succeeded";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), "Failed to set data for '" + c.failedPath + "'");
    }
    EXPECT_FALSE(entry->exists());
    EXPECT_FALSE(IsRegularFile(entryPath()));
    EXPECT_FALSE(IsRegularFile(iconPath()));
    for (const ActionFile& file : kActionFiles)
      EXPECT_FALSE(IsRegularFile(dataHome_ + "/" + file.path)) << file.path;
    // Removal is silent, and deletes files only, never what stands in the way.
    EXPECT_NO_THROW(entry->remove());
    EXPECT_TRUE(PathExists(c.blocker));
  }
}

// The whole road: a copy of the program (so that its settings and entity list are its own) in a
// folder whose name needs every kind of quoting, the entry made for it, and the command line a
// launcher builds from the entry run on a text file in the console mode.
TEST_F(DesktopShellEntryTest, TheInstalledCommandConvertsTheFile) {
  const fs::path folder = temp_.path() / "my \"apps\" $HOME `x` back\\slash 100%";
  fs::create_directories(folder);
  const std::string exe = (folder / "quillpress").string();
  fs::copy_file(QUILLPRESS_EXE, exe);
  fs::create_directories(temp_.path() / "my notes");
  const std::string text =
      temp_.write("my notes/hello world.txt", "Hello there\r\nsecond line\r\n");

  CreateShellEntry(exe)->create();
  const auto command = actionCommand({text});
  ASSERT_EQ(command, (std::vector<std::string>{exe, text}));
  // GNOME Files runs its script in the file's folder with the bare file name.
  const std::vector<std::string> script = {
      "/bin/sh",
      "-c",
      "cd \"$0\" && exec \"$1\" \"$2\"",
      temp_.file("my notes"),
      dataHome_ + "/nautilus/scripts/Convert to HTML with quillpress",
      "hello world.txt"};

  for (const auto& run : {command, script}) {
    const std::string html = temp_.file("my notes/hello world.html");
    fs::remove(html);
    const std::string log = temp_.file("run.log");
    const int exitCode =
        RunProcess(run, {"DISPLAY", "WAYLAND_DISPLAY"}, {"QT_QPA_PLATFORM=offscreen"}, log);
    EXPECT_EQ(exitCode, 0) << ReadFile(log);
    ASSERT_TRUE(IsRegularFile(html)) << ReadFile(log);
    const std::string document = ReadFile(html);
    EXPECT_NE(document.find("Hello there"), std::string::npos) << document;
    EXPECT_NE(document.find("second line"), std::string::npos) << document;
  }
}

}  // namespace
}  // namespace quillpress
