// The Qt front end, the entry of the module the program loads on first need.
#include "ui/application.h"

#include <QApplication>

#include "base/executable_path.h"
#include "platform/shell_desktop.h"
#include "platform/shell_entry.h"
#include "ui/qt/Main.h"
#include "ui/qt/dialogs.h"
#include "ui/qt/file_dialogs.h"
#include "ui/qt/icons.h"
#include "ui/qt/runtime_dir.h"
#include "ui/qt/tray_icon.h"

namespace quillpress {

namespace {

// After the QApplication exists: the program's name and icon for every window and message box.
void SetUpApplication() {
  QApplication::setApplicationName(QStringLiteral("quillpress"));
  // The desktop entry's name: on Wayland the windows' application id, by which docks match them
  // to the launcher (X11 matches the class "quillpress" by the entry's StartupWMClass).
  QGuiApplication::setDesktopFileName(QStringLiteral("example.orrinvale.quillpress"));
  QApplication::setWindowIcon(ProgramIcon());
  QApplication::setQuitOnLastWindowClosed(false);
}

// Qt's runtime folder, named before the application looks for it.
struct RuntimeDirProvided {
  RuntimeDirProvided() { ProvideRuntimeDir(); }
};

// The application of a command-line run, with its icon and boxes, which go before it does.
class QtTrayParts final : public TrayParts {
 public:
  QtTrayParts(int& argc, char** argv) : app_(argc, argv) { SetUpApplication(); }

  NotificationIcon& icon() override { return icon_; }
  MessageBoxes& boxes() override { return *boxes_; }

 private:
  RuntimeDirProvided runtimeDir_;
  QApplication app_;
  QtNotificationIcon icon_;
  std::unique_ptr<MessageBoxes> boxes_ = CreateMessageBoxes();
};

class QtFrontEnd final : public FrontEnd {
 public:
  int runMainWindow(int& argc, char** argv) override {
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

  std::unique_ptr<TrayParts> openTray(int& argc, char** argv) override {
    return std::make_unique<QtTrayParts>(argc, argv);
  }
};

}  // namespace

}  // namespace quillpress

extern "C" __attribute__((visibility("default"))) quillpress::FrontEnd& quillpress_front_end() {
  static quillpress::QtFrontEnd frontEnd;
  return frontEnd;
}
