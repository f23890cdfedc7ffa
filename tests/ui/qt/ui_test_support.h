#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/fakes.h"
#include "ui/settings_options.h"
#include "settings/settings_store.h"
#include "test_support.h"
#include "ui/qt/Main.h"

namespace quillpress::testing {

// Processes events until `done` holds; false when `seconds` pass first.
bool WaitFor(const std::function<bool()>& done, double seconds = 30);

// A main window over a settings file of its own in a temporary folder, with fakes for
// everything that would reach the user or the system. The fakes stay reachable here after the
// window has taken them over.
class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates and shows the window (FormCreate runs in its constructor).
  TMainForm& createForm();

  std::string settingsPath() const { return dir_.file("quillpress.ini"); }
  void writeSettings(const std::string& mainSection) const;
  // What the settings file holds now, read by a store of its own.
  bool storedBool(const char* key, bool defaultValue) const;
  int storedInteger(const char* key, int defaultValue) const;
  std::string storedString(const char* key) const;

  // Chooses `path` in the open dialog and clicks "Open and convert".
  void convertFromWindow(const std::string& path);
  bool waitUntilIdle();

  TempDir dir_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<SettingsJobOptions> jobOptions_;
  std::unique_ptr<TMainForm> form_;
  FakeFileDialog* openDialog_ = nullptr;
  FakeFileDialog* cssDialog_ = nullptr;
  FakeShell* shell_ = nullptr;
  FakeShellEntry* shellEntry_ = nullptr;
  FakeMessageBoxes* messages_ = nullptr;
  // Set before createForm() to start with the context-menu entry present.
  bool shellEntryPresent_ = false;
};

}  // namespace quillpress::testing
