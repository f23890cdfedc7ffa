#include "ui/qt/dialogs.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/controls.h"
#include "ui/qt/text.h"

namespace quillpress {

namespace {

// A message box whose text is plain text: a file name is never taken for markup (Qt would
// render one that looks like rich text as such).
QMessageBox::StandardButton ShowBox(QWidget* owner, QMessageBox::Icon icon, const char* caption,
                                    const std::string& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) {
  QMessageBox box(icon, QString::fromUtf8(caption), ToQString(text), buttons, owner);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(defaultButton);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton AskOverwriteWith(QWidget* owner, const std::string& question,
                                             QMessageBox::StandardButtons buttons) {
  return ShowBox(owner, QMessageBox::Warning, kOverwriteCaption, question, buttons,
                 QMessageBox::No);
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
    default:
      return OverwriteAnswer::kNo;
  }
}

void ShowErrorMessage(QWidget* owner, const std::string& message) {
  ShowBox(owner, QMessageBox::Critical, kErrorCaption, message, QMessageBox::Ok, QMessageBox::Ok);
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
    ShowErrorMessage(QApplication::activeWindow(), message);
  }
};

}  // namespace

std::unique_ptr<MessageBoxes> CreateMessageBoxes() {
  return std::make_unique<StandardMessageBoxes>();
}

}  // namespace quillpress
