#pragma once

namespace quillpress {

// Whether a window or message box would reach a person. Decided before any Qt object exists,
// so an unset or dead DISPLAY never aborts the program.
bool DisplayReachable();

// Whether a command-line run reports on the console it was started from rather than on the
// display: on Windows, the console program (quillpress.com, which cmd and PowerShell start for
// "quillpress") on a console someone watches. The window program (quillpress.exe, which Explorer
// and the right-click entry start) has none. Elsewhere: stdin and stderr are a terminal, where the
// user who started the run types and reads; the display is for runs without one (the file
// manager, a shortcut).
bool ConsoleAttended();

}  // namespace quillpress
