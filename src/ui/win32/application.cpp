// The entry points of the Win32 front end.
#include "ui/application.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "base/executable_path.h"
#include "base/file_names.h"
#include "platform/shell_entry.h"
#include "ui/tray_observer.h"
#include "ui/win32/Main.h"
#include "ui/win32/file_dialog.h"
#include "ui/win32/message_boxes.h"
#include "ui/win32/tray_icon.h"
#include "ui/win32/win32_shell.h"

namespace quillpress {

namespace {

// The common controls of version 6 (the manifest asks for them), and COM for the shell's
// requests, on this thread for the rest of the run.
void SetUpThread() {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS |
                   ICC_UPDOWN_CLASS;
  InitCommonControlsEx(&controls);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
}

// The program Explorer's entry runs: the window program, also when the console program beside
// it (quillpress.com) opened the window.
std::string WindowProgramPath() {
  const std::string self = ExecutablePath();
  return self.empty() ? self : ChangeExtension(self, ".exe");
}

}  // namespace

int RunMainWindow(int&, char**) {
  SetUpThread();
  TMainForm MainForm([](HWND window) {
    MainFormParts parts;
    parts.openDialog = CreateFileDialog(window, OpenDialogLook());
    parts.cssDialog = CreateFileDialog(window, CSSDialogLook());
    parts.shell = std::make_unique<Win32Shell>(window);
    parts.shellEntry = CreateShellEntry(WindowProgramPath());
    parts.messages = CreateMessageBoxes(window);
    return parts;
  });
  MainForm.show(SW_SHOWNORMAL);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (MainForm.translate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}

int RunWithTray(int&, char**, const std::function<int(TrayObserver&)>& run) {
  SetUpThread();
  ShellNotificationIcon icon;
  const std::unique_ptr<MessageBoxes> boxes = CreateMessageBoxes(nullptr);
  TrayObserver observer(icon, *boxes);
  return run(observer);
}

}  // namespace quillpress
