#pragma once

#include <string>

#include "engine/convert.h"

namespace quillpress {

// Whether Qt can load the platform plugin `name` ("wayland", "xcb"); callable before any
// application object exists.
bool QtHasPlatformPlugin(const char* name);

// The window mode: creates the application and the main window and runs the event loop until
// the window closes. Returns the exit code.
int RunMainWindow(int& argc, char** argv);

// The command-line mode on a display: converts SourceFile on this thread with the tray icon and
// message boxes as its observer.
ConversionResult RunTrayConversion(int& argc, char** argv);

// Shows `message` in an error message box captioned "quillpress", with no window of the program
// open, and returns when the user has dismissed it.
void ShowStartupError(int& argc, char** argv, const std::string& message);

}  // namespace quillpress
