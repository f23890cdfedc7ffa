#pragma once

#include <functional>

#include "engine/observer.h"

namespace quillpress {

// The entry points of the front end this build has (Qt on Linux, the Win32 API on Windows).

// The window mode: creates the application and the main window and runs the event loop until
// the window closes. Returns the exit code.
int RunMainWindow(int& argc, char** argv);

// The command-line mode on a display: calls `run` on this thread with an observer that has no
// window: one tray icon for the whole run, and message boxes for the questions and errors
// (captioned "quillpress", with no window of the program open). Returns what `run` returns.
int RunWithTray(int& argc, char** argv, const std::function<int(TConversionObserver&)>& run);

#if !defined(_WIN32)
// Whether Qt can load the platform plugin `name` ("wayland", "xcb"); callable before any
// application object exists.
bool QtHasPlatformPlugin(const char* name);
#endif

}  // namespace quillpress
