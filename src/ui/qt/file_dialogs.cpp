/*
 * Shows the file-open dialogs and returns the chosen paths. A look from one of the two factories
 * is kept by the dialog object and applied to a fresh QFileDialog on each run. Besides the look,
 * only the folder outlives a run, set by the caller or by the last accepted choice.
 */
#include "ui/qt/file_dialogs.h"

#include <QApplication>
#include <QFileDialog>

#include "ui/controls.h"
#include "ui/qt/text.h"

namespace quillpress {

namespace {

// "All files": on Windows "*.*" matches every file; elsewhere it would miss names without a
// full stop, so the pattern there is "*".
QString AllFilesFilter() {
#ifdef _WIN32
  return QStringLiteral("All files (*.*)");
#else
  return QStringLiteral("All files (*)");
#endif
}

class QtFileDialog : public FileDialog {
 public:
  explicit QtFileDialog(FileDialogLook look) : look_(std::move(look)) {}

  void setFolder(const std::string& folder) override {
    // An empty folder keeps the one remembered so far.
    if (!folder.empty()) directory_ = ToQString(folder);
  }

  std::vector<std::string> execute() override {
    QFileDialog dialog(QApplication::activeWindow());
    ConfigureFileDialog(dialog, look_);
    if (!directory_.isEmpty()) dialog.setDirectory(directory_);
    std::vector<std::string> paths;
    // Cancelling gives an empty list and leaves the remembered folder as it was.
    if (dialog.exec() != QDialog::Accepted) return paths;
    directory_ = dialog.directory().absolutePath();
    for (const QString& file : dialog.selectedFiles())
      paths.push_back(FromQString(file));
    return paths;
  }

 private:
  FileDialogLook look_;
  QString directory_;
};

}  // namespace

// The closing false and true fill keepOutOfRecentDocuments and severalFiles by position, so
// swapping those fields in the struct would silently swap their meaning.
FileDialogLook OpenDialogLook() {
  return {QString::fromUtf8(kOpenDialogTitle),
          {QString::fromUtf8(kOpenDialogFilter), AllFilesFilter()},
          false,
          true};
}

FileDialogLook CSSDialogLook() {
  return {QString::fromUtf8(kCSSDialogTitle),
          {QString::fromUtf8(kCSSDialogFilter), AllFilesFilter()},
          true,
          false};
}

void ConfigureFileDialog(QFileDialog& dialog, const FileDialogLook& look) {
  dialog.setWindowTitle(look.title);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(look.severalFiles ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialog.setNameFilters(look.filters);
  // constFirst() needs a non-empty list, so a look without filters skips the selection.
  if (!look.filters.isEmpty()) dialog.selectNameFilter(look.filters.constFirst());
  dialog.setOption(QFileDialog::DontUseNativeDialog, look.keepOutOfRecentDocuments);
  dialog.setSizeGripEnabled(true);
}

std::unique_ptr<FileDialog> CreateFileDialog(FileDialogLook look) {
  return std::make_unique<QtFileDialog>(std::move(look));
}

}  // namespace quillpress
