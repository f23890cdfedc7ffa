#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/convert.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "test_support.h"
#include "ui/fakes.h"
#include "ui/settings_options.h"
#include "ui/window_parts.h"

namespace quillpress::testing {

// What every window test starts from: a settings file of its own in a temporary folder, which
// the window's jobs read as in the program, and fakes for everything that would reach the user or
// the system. The fakes stay reachable here after the window has taken them over.
class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = std::make_unique<SettingsStore>(settingsPath());
    Settings = store_.get();
    jobOptions_ = std::make_unique<SettingsJobOptions>(*store_);
    Options = jobOptions_.get();
    SourceFile.clear();
    TargetFile.clear();
  }

  // A derived fixture lets go of its window first.
  void TearDown() override {
    Options = nullptr;
    Settings = nullptr;
    TargetFile.clear();
  }

  // New fakes, handed over as the window's parts.
  MainFormParts makeParts() {
    auto openDialog = std::make_unique<FakeFileDialog>();
    auto cssDialog = std::make_unique<FakeFileDialog>();
    auto shell = std::make_unique<FakeShell>();
    auto shellEntry = std::make_unique<FakeShellEntry>();
    auto messages = std::make_unique<FakeMessageBoxes>();
    openDialog_ = openDialog.get();
    cssDialog_ = cssDialog.get();
    shell_ = shell.get();
    shellEntry_ = shellEntry.get();
    messages_ = messages.get();
    shellEntry->present = shellEntryPresent_;
    return MainFormParts{std::move(openDialog), std::move(cssDialog), std::move(shell),
                         std::move(shellEntry), std::move(messages),  locateFiles_};
  }

  std::string settingsPath() const { return dir_.file("quillpress.ini"); }
  void writeSettings(const std::string& mainSection) const {
    dir_.write("quillpress.ini", "[Main]\r\n" + mainSection);
  }
  // What the settings file holds now, read by a store of its own.
  bool storedBool(const char* key, bool defaultValue) const {
    return SettingsStore(settingsPath()).ReadBool(keys::kMain, key, defaultValue);
  }
  int storedInteger(const char* key, int defaultValue) const {
    return SettingsStore(settingsPath()).ReadInteger(keys::kMain, key, defaultValue);
  }
  std::string storedString(const char* key, const char* defaultValue = "") const {
    return SettingsStore(settingsPath()).ReadString(keys::kMain, key, defaultValue);
  }

  TempDir dir_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<SettingsJobOptions> jobOptions_;
  FakeFileDialog* openDialog_ = nullptr;
  FakeFileDialog* cssDialog_ = nullptr;
  FakeShell* shell_ = nullptr;
  FakeShellEntry* shellEntry_ = nullptr;
  FakeMessageBoxes* messages_ = nullptr;
  // Set before the window is made to start with the context-menu entry present.
  bool shellEntryPresent_ = false;
  // Where the window finds its files; the program's own (LocateFiles) when empty.
  std::function<FileLocations()> locateFiles_;
};

}  // namespace quillpress::testing
