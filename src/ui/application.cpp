/*
 * Builds the QApplication before anything else that uses Qt, gives it the shared settings, and
 * runs a tray conversion through an observer that is declared after the application and so
 * destroyed before it.
 */
#include "ui/application.h"

#include <QApplication>
#include <cstdio>

#include "ui/icons.h"
#include "ui/tray_observer.h"

namespace quillpress {

namespace {

void SetUpApplication(QApplication& app) {
  QApplication::setApplicationName(QStringLiteral("quillpress"));
  QApplication::setWindowIcon(ProgramIcon());
  // Otherwise closing a message box while no other window is open could make Qt quit its event
  // loop.
  QApplication::setQuitOnLastWindowClosed(false);
  (void)app;
}

}  // namespace

ConversionResult RunTrayConversion(int& argc, char** argv) {
  QApplication app(argc, argv);
  SetUpApplication(app);
  TrayObserver observer;
  return ConvertFile(observer);
}

int RunMainWindow(int& argc, char** argv) {
  QApplication app(argc, argv);
  SetUpApplication(app);
  std::fprintf(stderr, "quillpress: the window is not built yet; name a file to convert.\n");
  return 2;
}

}  // namespace quillpress
