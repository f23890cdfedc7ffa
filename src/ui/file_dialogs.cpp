/*
 * Runs file-open dialogs described by a FileDialogLook. The look is stored when the dialog object
 * is created, and each run applies it to a fresh QFileDialog, so between runs only the look and
 * the last accepted folder persist.
 */
#include "ui/file_dialogs.h"

#include <QFileDialog>

#include "ui/text.h"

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

  std::optional<std::string> execute(QWidget* owner) override {
    QFileDialog dialog(owner);
    ConfigureFileDialog(dialog, look_);
    // Empty until a choice has been accepted; the first run therefore starts in Qt's default
    // folder.
    if (!directory_.isEmpty()) dialog.setDirectory(directory_);
    // Returning here leaves directory_ untouched, so a cancelled run does not change where the
    // next one opens.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
      return std::nullopt;
    }
    directory_ = dialog.directory().absolutePath();
    // ExistingFile mode permits a single selection, so the first entry is the whole choice.
    return FromQString(dialog.selectedFiles().constFirst());
  }

 private:
  FileDialogLook look_;
  QString directory_;
};

}  // namespace

FileDialogLook OpenDialogLook() {
  return {QStringLiteral("Open and convert to HTML"),
          {QStringLiteral("Text files (*.txt)"), AllFilesFilter()},
          false};
}

FileDialogLook CSSDialogLook() {
  return {QStringLiteral("Select CSS file to include"),
          {QStringLiteral("Cascading Style Sheet (*.css)"), AllFilesFilter()},
          true};
}

void ConfigureFileDialog(QFileDialog& dialog, const FileDialogLook& look) {
  dialog.setWindowTitle(look.title);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(look.filters);
  // constFirst() must not be called on an empty list, hence the check.
  if (!look.filters.isEmpty()) dialog.selectNameFilter(look.filters.constFirst());
  dialog.setOption(QFileDialog::DontUseNativeDialog, look.keepOutOfRecentDocuments);
  dialog.setSizeGripEnabled(true);
}

std::unique_ptr<FileDialog> CreateFileDialog(FileDialogLook look) {
  return std::make_unique<QtFileDialog>(std::move(look));
}

}  // namespace quillpress
