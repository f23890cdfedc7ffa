/*
 * Loads icon 1 unshared, so each call's result needs its own DestroyIcon.
 */
#include "ui/win32/program_icon.h"

namespace quillpress {

HICON LoadProgramIcon(int size) {
  return static_cast<HICON>(
      LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1), IMAGE_ICON, size, size, 0));
}

}  // namespace quillpress
