#pragma once

namespace quillpress {

// Exit codes of the program.
inline constexpr int kExitOk = 0;           // document written, or the user kept the old one
inline constexpr int kExitFailed = 1;       // conversion failed, or nobody could be asked
inline constexpr int kExitBadArgument = 2;  // no such file, an unknown option, no window
inline constexpr int kExitStopped = 3;      // the user stopped the run (the progress's Stop)

// The whole program: chooses the window or the command-line mode and runs it.
int Run(int argc, char** argv);

}  // namespace quillpress
