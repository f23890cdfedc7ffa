#pragma once

#include <QIcon>

namespace quillpress {

// The program's own icon: window, notification area and desktop entry.
QIcon ProgramIcon();

}  // namespace quillpress
