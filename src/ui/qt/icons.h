#pragma once

#include <QIcon>

namespace quillpress {

// The program's own icon: window, notification area and desktop entry.
QIcon ProgramIcon();

// The images of the window's buttons.
QIcon OpenImage();        // "Open and convert"
QIcon StylesheetImage();  // "Specify CSS"
QIcon ShellEntryImage();  // "Create shell shortcut" / "Remove shell shortcut"

}  // namespace quillpress
