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

// Every case works in a data folder of its own (with a space in its name), named by
// XDG_DATA_HOME for the time of the case.
class DesktopShellEntryTest : public ::testing::Test {
 protected:
  std::string entryPath() const { return dataHome_ + "/applications/quillpress.desktop"; }
  std::string iconPath() const { return dataHome_ + "/icons/hicolor/scalable/apps/quillpress.svg"; }
  std::string entryText() const { return ReadFile(entryPath()); }

  TempDir temp_;
  const std::string dataHome_ = temp_.file("data home");
  const ScopedEnv xdgDataHome_{"XDG_DATA_HOME", dataHome_};
};

TEST_F(DesktopShellEntryTest, CreateWritesAValidEntryThatRunsTheProgramOnTheFile) {
  const std::string exe = "/opt/quill press/$bin/quillpress";
  CreateShellEntry(exe)->create();

  const std::string text = entryText();
  EXPECT_TRUE(text.starts_with("[Desktop Entry]\n")) << text;
  EXPECT_EQ(DesktopEntryValue(text, "Type"), "Application");
  EXPECT_EQ(DesktopEntryValue(text, "Name"), "quillpress");
  EXPECT_EQ(DesktopEntryValue(text, "MimeType"), "text/plain;");
  EXPECT_EQ(DesktopEntryValue(text, "NoDisplay"), "true");
  EXPECT_EQ(DesktopEntryValue(text, "Terminal"), "false");
  EXPECT_EQ(DesktopEntryValue(text, "Icon"), "quillpress");
  const auto exec = DesktopEntryValue(text, "Exec");
  ASSERT_TRUE(exec.has_value()) << text;
  // A selection of several files reaches one process.
  const std::vector<std::string> files = {"/home/u/notes/to do.txt", "/home/u/b.txt"};
  EXPECT_EQ(ExpandExec(*exec, files), (std::vector<std::string>{exe, files[0], files[1]}));

  // The icon that Icon= names, byte for byte the program's icon.
  EXPECT_EQ(ReadFile(iconPath()), ReadFile(QUILLPRESS_ICON_SOURCE));

  const std::string validator = FindInPath("desktop-file-validate");
  if (validator.empty()) {
    GTEST_SKIP() << "desktop-file-validate is not installed; the entry was not validated";
  }
  const std::string report = temp_.file("validate.log");
  EXPECT_EQ(RunProcess({validator, entryPath()}, {}, {}, report), 0) << ReadFile(report);
  // Hints are suggestions; errors and warnings are faults of the entry.
  const std::string findings = ReadFile(report);
  EXPECT_EQ(findings.find("error:"), std::string::npos) << findings;
  EXPECT_EQ(findings.find("warning:"), std::string::npos) << findings;
}

TEST_F(DesktopShellEntryTest, CreateAndRemoveRoundTrip) {
  const std::string exe = "/usr/bin/quillpress";
  EXPECT_FALSE(CreateShellEntry(exe)->exists());
  CreateShellEntry(exe)->create();
  // A later start of the program finds the entry.
  EXPECT_TRUE(CreateShellEntry(exe)->exists());

  CreateShellEntry(exe)->remove();
  EXPECT_FALSE(CreateShellEntry(exe)->exists());
  EXPECT_FALSE(PathExists(entryPath()));
  EXPECT_FALSE(PathExists(iconPath()));
  EXPECT_NO_THROW(CreateShellEntry(exe)->remove());
}

TEST_F(DesktopShellEntryTest, TheMimeCacheFollowsTheEntry) {
  if (FindInPath("update-desktop-database").empty()) {
    GTEST_SKIP() << "update-desktop-database is not installed";
  }
  // Another handler of plain text keeps the cache in use after the removal.
  fs::create_directories(dataHome_ + "/applications");
  WriteWholeFile(dataHome_ + "/applications/other.desktop",
                 "[Desktop Entry]\nType=Application\nName=other\nExec=other %f\n"
                 "MimeType=text/plain;\n");
  const auto entry = CreateShellEntry("/usr/bin/quillpress");
  entry->create();
  const std::string cache = dataHome_ + "/applications/mimeinfo.cache";
  EXPECT_NE(ReadFile(cache).find("quillpress.desktop;"), std::string::npos) << ReadFile(cache);
  entry->remove();
  EXPECT_EQ(ReadFile(cache).find("quillpress.desktop"), std::string::npos) << ReadFile(cache);
  EXPECT_NE(ReadFile(cache).find("other.desktop"), std::string::npos) << ReadFile(cache);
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
  const auto exec = DesktopEntryValue(entryText(), "Exec");
  ASSERT_TRUE(exec.has_value());
  const auto arguments = ExpandExec(*exec, "/tmp/a.txt");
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
    const auto exec = DesktopEntryValue(entryText(), "Exec");
    ASSERT_TRUE(exec.has_value()) << c.name;
    EXPECT_EQ(ExpandExec(*exec, "/tmp/a.txt").front(), c.command) << c.name;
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
      {"a file where the applications folder goes", dataHome_ + "/applications", false,
       entryPath()},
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
  const auto exec = DesktopEntryValue(entryText(), "Exec");
  ASSERT_TRUE(exec.has_value());
  const auto command = ExpandExec(*exec, text);
  ASSERT_EQ(command, (std::vector<std::string>{exe, text}));

  const std::string log = temp_.file("run.log");
  const int exitCode =
      RunProcess(command, {"DISPLAY", "WAYLAND_DISPLAY"}, {"QT_QPA_PLATFORM=offscreen"}, log);
  EXPECT_EQ(exitCode, 0) << ReadFile(log);
  const std::string html = temp_.file("my notes/hello world.html");
  ASSERT_TRUE(IsRegularFile(html)) << ReadFile(log);
  const std::string document = ReadFile(html);
  EXPECT_NE(document.find("Hello there"), std::string::npos) << document;
  EXPECT_NE(document.find("second line"), std::string::npos) << document;
}

}  // namespace
}  // namespace quillpress
