#include "ui_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include "engine/convert.h"
#include "settings/keys.h"
#include "ui/qt/flat_image_button.h"

namespace quillpress::testing {

bool WaitFor(const std::function<bool()>& done, double seconds) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > static_cast<qint64>(seconds * 1000)) return false;
    // Sleeps between rounds, so that waiting leaves the processor to the job.
    QTest::qWait(5);
  }
  return true;
}

void MainFormTest::SetUp() {
  store_ = std::make_unique<SettingsStore>(settingsPath());
  Settings = store_.get();
  // The window's jobs read their options from the store, as in the program.
  jobOptions_ = std::make_unique<SettingsJobOptions>(*store_);
  Options = jobOptions_.get();
  SourceFile.clear();
  TargetFile.clear();
}

void MainFormTest::TearDown() {
  form_.reset();
  Options = nullptr;
  Settings = nullptr;
  TargetFile.clear();
}

TMainForm& MainFormTest::createForm() {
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
  form_ = std::make_unique<TMainForm>(MainFormParts{std::move(openDialog), std::move(cssDialog),
                                                    std::move(shell), std::move(shellEntry),
                                                    std::move(messages)});
  form_->show();
  return *form_;
}

void MainFormTest::writeSettings(const std::string& mainSection) const {
  dir_.write("quillpress.ini", "[Main]\r\n" + mainSection);
}

bool MainFormTest::storedBool(const char* key, bool defaultValue) const {
  return SettingsStore(settingsPath()).ReadBool(keys::kMain, key, defaultValue);
}

int MainFormTest::storedInteger(const char* key, int defaultValue) const {
  return SettingsStore(settingsPath()).ReadInteger(keys::kMain, key, defaultValue);
}

std::string MainFormTest::storedString(const char* key) const {
  return SettingsStore(settingsPath()).ReadString(keys::kMain, key, "");
}

void MainFormTest::convertFromWindow(const std::string& path) {
  openDialog_->choices.push_back({path});
  QTest::mouseClick(form_->btOpen, Qt::LeftButton);
}

bool MainFormTest::waitUntilIdle() {
  return WaitFor([this] { return form_->idle(); });
}

}  // namespace quillpress::testing
