#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "ui/window_parts.h"

class QFileDialog;
class QWidget;

namespace quillpress {

// What a file-open dialog looks like: its title and its filters ("Description (*.ext)"), the
// first one selected.
struct FileDialogLook {
  QString title;
  QStringList filters;
  // Qt's own dialog rather than the platform's, which may add the choice to the system's list
  // of recent documents.
  bool keepOutOfRecentDocuments = false;
  // Whether several files may be chosen at once.
  bool severalFiles = false;
};

// The dialog of the "Open and convert" button: "Open and convert to HTML", text files, several
// at once.
FileDialogLook OpenDialogLook();
// The dialog of the "Specify CSS" button: "Select CSS file to include", stylesheets.
FileDialogLook CSSDialogLook();

// Sets up a QFileDialog as `look` says: existing files, resizable.
void ConfigureFileDialog(QFileDialog& dialog, const FileDialogLook& look);

// A real QFileDialog with this look, over the active window; it opens where the last choice was
// made.
std::unique_ptr<FileDialog> CreateFileDialog(FileDialogLook look);

}  // namespace quillpress
