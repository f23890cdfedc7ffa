#pragma once

namespace quillpress {

// Whether a window or message box would reach a person. Decided before any Qt object exists,
// so an unset or dead DISPLAY never aborts the program.
bool DisplayReachable();

}  // namespace quillpress
