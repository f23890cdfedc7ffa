/*
 * Shows the program's modal message boxes and turns the pressed button into the answer the caller
 * works with. Both overwrite questions go through one helper and differ only in their buttons and
 * in the type of their answer. The MessageBoxes object at the end adds no state: it calls the free
 * functions and picks the owner window.
 */
#include "ui/qt/dialogs.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/qt/text.h"

namespace quillpress {

namespace {

QMessageBox::StandardButton AskOverwriteWith(QWidget* owner, const std::string& question,
                                             QMessageBox::StandardButtons buttons) {
  // The last argument makes No the default button, so pressing Enter without reading keeps the
  // existing file.
  return QMessageBox::warning(owner, QStringLiteral("quillpress: HTML file exists"),
                              ToQString(question), buttons, QMessageBox::No);
}

}  // namespace

bool AskOverwrite(QWidget* owner, const std::string& question) {
  return AskOverwriteWith(owner, question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

OverwriteAnswer AskOverwriteOfMany(QWidget* owner, const std::string& question) {
  switch (AskOverwriteWith(
      owner, question,
      QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll | QMessageBox::NoToAll)) {
    case QMessageBox::Yes:
      return OverwriteAnswer::kYes;
    case QMessageBox::YesToAll:
      return OverwriteAnswer::kYesToAll;
    case QMessageBox::NoToAll:
      return OverwriteAnswer::kNoToAll;
    // No lands here with every result not listed above, so only the two Yes buttons permit
    // overwriting.
    default:
      return OverwriteAnswer::kNo;
  }
}

void ShowErrorMessage(QWidget* owner, const std::string& message) {
  QMessageBox::critical(owner, QStringLiteral("quillpress"), ToQString(message), QMessageBox::Ok);
}

namespace {

class StandardMessageBoxes : public MessageBoxes {
 public:
  bool askOverwrite(const std::string& question) override {
    return AskOverwrite(nullptr, question);
  }
  OverwriteAnswer askOverwriteOfMany(const std::string& question) override {
    return AskOverwriteOfMany(nullptr, question);
  }
  void showError(const std::string& message) override {
    // Looked up at each call, since the active window can change; when there is none, the pointer
    // is null and the box has no owner.
    ShowErrorMessage(QApplication::activeWindow(), message);
  }
};

}  // namespace

std::unique_ptr<MessageBoxes> CreateMessageBoxes() {
  return std::make_unique<StandardMessageBoxes>();
}

}  // namespace quillpress
