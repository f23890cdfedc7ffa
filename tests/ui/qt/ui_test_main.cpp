// The tests of the window need one QApplication for the whole run, on the main thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>

#include "ui/qt/runtime_dir.h"

int main(int argc, char** argv) {
  // Headless unless told otherwise, also while the test runner lists the tests.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // As the program does: no warning about a missing runtime folder (the build lists the tests).
  quillpress::ProvideRuntimeDir();
  QApplication app(argc, argv);
  // The desktop font the window's layout was designed for, whatever the test machine's is: the
  // tests of a larger desktop font set their own.
  QFont designed = QApplication::font();
  designed.setPointSize(8);
  QApplication::setFont(designed);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
