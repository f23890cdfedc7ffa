#pragma once

#include <windows.h>

namespace quillpress {

// The program's icon from the executable's resources (its number 1) at `size` pixels square;
// the caller destroys it. Null in an executable without it.
HICON LoadProgramIcon(int size);

}  // namespace quillpress
