#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

class QFileDialog;
class QWidget;

namespace quillpress {

// A file-open dialog, behind an interface so that tests can choose for the user.
class FileDialog {
 public:
  virtual ~FileDialog() = default;
  // Runs the dialog: the paths of the chosen existing files (one, unless its look allows
  // several), or none when the user cancels.
  virtual std::vector<std::string> execute(QWidget* owner) = 0;
};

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

// A real QFileDialog with this look; it opens where the last choice was made.
std::unique_ptr<FileDialog> CreateFileDialog(FileDialogLook look);

}  // namespace quillpress
