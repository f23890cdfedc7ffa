/*
 * Drives a real main window for the tests: the fixture creates and shows the form, queues an
 * answer for the open dialog, clicks the button, and waits by running the event loop.
 */
#include "ui_test_support.h"

#include <QAccessible>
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
    // Checked after the condition, so one that already holds succeeds even with zero seconds.
    if (timer.elapsed() > static_cast<qint64>(seconds * 1000)) return false;
    // Sleeps between rounds, so that waiting leaves the processor to the job.
    QTest::qWait(5);
  }
  return true;
}

QString AccessibleName(QWidget* widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  return accessible ? accessible->text(QAccessible::Name) : QString();
}

void MainFormTest::TearDown() {
  // The form is destroyed before the base fixture cleans up.
  form_.reset();
  WindowFixture::TearDown();
}

TMainForm& MainFormTest::createForm() {
  form_ = std::make_unique<TMainForm>(makeParts());
  form_->show();
  return *form_;
}

void MainFormTest::convertFromWindow(const std::string& path) {
  // Queued before the click, which may open the dialog at once.
  openDialog_->choices.push_back({path});
  QTest::mouseClick(form_->btOpen, Qt::LeftButton);
}

bool MainFormTest::waitUntilIdle() {
  return WaitFor([this] { return form_->idle(); });
}

}  // namespace quillpress::testing
