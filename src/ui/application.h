#pragma once

#include <functional>
#include <memory>

#include "engine/observer.h"
#include "ui/tray_observer.h"

namespace quillpress {

// The entry points of the front end this build has (Qt on Linux, the Win32 API on Windows).

#ifdef _WIN32
// The window mode: creates the application and the main window and runs the event loop until
// the window closes. Returns the exit code.
int RunMainWindow(int& argc, char** argv);

// The command-line mode on a display: calls `run` on this thread with an observer that has no
// window: one tray icon for the whole run, and message boxes for the questions and errors
// (captioned "quillpress", with no window of the program open). Returns what `run` returns.
int RunWithTray(int& argc, char** argv, const std::function<int(TrayObserver&)>& run);
#else
// The Qt front end is a module of its own, which the program loads when it first has something
// to show, so that a conversion with nothing to show never loads Qt. The module uses the
// program's own copy of the layers below (the executable exports them); it holds only the code
// that needs Qt.
class FrontEnd {
 public:
  // The window mode: creates the application and the main window and runs the event loop until
  // the window closes. Returns the exit code.
  virtual int runMainWindow(int& argc, char** argv) = 0;
  // The command-line mode on a display: creates the application, and with it the notification
  // icon and the message boxes of TrayObserver (captioned "quillpress", with no window of the
  // program open). All of it goes with the parts returned.
  virtual std::unique_ptr<TrayParts> openTray(int& argc, char** argv) = 0;

 protected:
  ~FrontEnd() = default;
};

// The module's one exported function: its front end, which lives as long as the module.
using FrontEndFunction = FrontEnd& (*)();
inline constexpr char kFrontEndFunction[] = "quillpress_front_end";
#endif

}  // namespace quillpress
