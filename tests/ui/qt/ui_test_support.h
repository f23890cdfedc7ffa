#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/qt/Main.h"
#include "ui/window_fixture.h"

namespace quillpress::testing {

// Processes events until `done` holds; false when `seconds` pass first.
bool WaitFor(const std::function<bool()>& done, double seconds = 30);

// The name a screen reader reads for `widget`.
QString AccessibleName(QWidget* widget);

// A main window over a settings file of its own, with fakes for everything that would reach the
// user or the system.
class MainFormTest : public WindowFixture {
 protected:
  void TearDown() override;

  // Creates and shows the window (FormCreate runs in its constructor).
  TMainForm& createForm();

  // Chooses `path` in the open dialog and clicks "Open and convert".
  void convertFromWindow(const std::string& path);
  bool waitUntilIdle();

  std::unique_ptr<TMainForm> form_;
};

}  // namespace quillpress::testing
