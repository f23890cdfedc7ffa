#include "ui/application.h"

#include <QApplication>
#include <QDir>

#include "base/executable_path.h"
#include "platform/shell_desktop.h"
#include "platform/shell_entry.h"
#include "ui/qt/Main.h"
#include "ui/qt/dialogs.h"
#include "ui/qt/file_dialogs.h"
#include "ui/qt/icons.h"
#include "ui/qt/runtime_dir.h"
#include "ui/qt/tray_icon.h"
#include "ui/tray_observer.h"

namespace quillpress {

namespace {

// After the QApplication exists: the program's name and icon for every window and message box.
void SetUpApplication() {
  QApplication::setApplicationName(QStringLiteral("quillpress"));
  QApplication::setWindowIcon(ProgramIcon());
  QApplication::setQuitOnLastWindowClosed(false);
}

}  // namespace

bool QtHasPlatformPlugin(const char* name) {
  const QString prefix = QStringLiteral("libq") + QLatin1String(name);
  for (const QString& folder : QCoreApplication::libraryPaths()) {
    const QDir platforms(folder + QStringLiteral("/platforms"));
    if (!platforms.entryList({prefix + QStringLiteral("*")}, QDir::Files).isEmpty()) return true;
  }
  return false;
}

int RunWithTray(int& argc, char** argv, const std::function<int(TConversionObserver&)>& run) {
  ProvideRuntimeDir();
  QApplication app(argc, argv);
  SetUpApplication();
  QtNotificationIcon icon;
  const std::unique_ptr<MessageBoxes> boxes = CreateMessageBoxes();
  TrayObserver observer(icon, *boxes);
  return run(observer);
}

int RunMainWindow(int& argc, char** argv) {
  ProvideRuntimeDir();
  QApplication app(argc, argv);
  SetUpApplication();
  // Closing the window ends the program.
  QApplication::setQuitOnLastWindowClosed(true);
  MainFormParts parts;
  parts.openDialog = CreateFileDialog(OpenDialogLook());
  parts.cssDialog = CreateFileDialog(CSSDialogLook());
  parts.shell = std::make_unique<DesktopShell>();
  parts.shellEntry = CreateShellEntry(ExecutablePath());
  parts.messages = CreateMessageBoxes();
  TMainForm MainForm(std::move(parts));
  MainForm.show();
  QApplication::exec();
  return 0;
}

}  // namespace quillpress
