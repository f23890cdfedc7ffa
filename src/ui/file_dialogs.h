#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>

class QFileDialog;
class QWidget;

namespace quillpress {

// A file-open dialog, behind an interface so that tests can choose for the user.
class FileDialog {
 public:
  virtual ~FileDialog() = default;
  // Runs the dialog; the chosen existing file's path, or nothing when the user cancels.
  virtual std::optional<std::string> execute(QWidget* owner) = 0;
};

// What a file-open dialog looks like: its title and its filters ("Description (*.ext)"), the
// first one selected.
struct FileDialogLook {
  QString title;
  QStringList filters;
  // Qt's own dialog rather than the platform's, which may add the choice to the system's list
  // of recent documents.
  bool keepOutOfRecentDocuments = false;
};

// The dialog of the "Open and convert" button: "Open and convert to HTML", text files.
FileDialogLook OpenDialogLook();
// The dialog of the "Specify CSS" button: "Select CSS file to include", stylesheets.
FileDialogLook CSSDialogLook();

// Sets up a QFileDialog as `look` says: one existing file, resizable.
void ConfigureFileDialog(QFileDialog& dialog, const FileDialogLook& look);

// A real QFileDialog with this look; it opens where the last choice was made.
std::unique_ptr<FileDialog> CreateFileDialog(FileDialogLook look);

}  // namespace quillpress
