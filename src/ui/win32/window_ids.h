#pragma once

#include "ui/controls.h"

namespace quillpress {

// How the window and its controls are found from outside (the driver test finds them so): the
// window's class, and each control's child-window id.
inline constexpr char kMainFormClass[] = "TMainForm";

inline constexpr int WindowIdOf(ControlId id) {
  return 100 + static_cast<int>(id);
}
// The up-down arrows beside spMinLength's edit field.
inline constexpr int kMinLengthArrowsId = 200;

}  // namespace quillpress
