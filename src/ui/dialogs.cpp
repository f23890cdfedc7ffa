/*
 * Shows the overwrite question and error messages as modal Qt message boxes, and wraps both
 * functions in an object that callers reach only through the MessageBoxes interface.
 */
#include "ui/dialogs.h"

#include <QMessageBox>

#include "ui/text.h"

namespace quillpress {

bool AskOverwrite(QWidget* owner, const std::string& question) {
  // No is the default button, so pressing Enter without reading keeps the existing file.
  const auto answer = QMessageBox::warning(owner, QStringLiteral("quillpress: HTML file exists"),
                                           ToQString(question), QMessageBox::Yes | QMessageBox::No,
                                           QMessageBox::No);
  // Only an explicit Yes counts; dismissing the box with Escape gives No and so false.
  return answer == QMessageBox::Yes;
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
  void showError(QWidget* owner, const std::string& message) override {
    ShowErrorMessage(owner, message);
  }
};

}  // namespace

std::unique_ptr<MessageBoxes> CreateMessageBoxes() {
  return std::make_unique<StandardMessageBoxes>();
}

}  // namespace quillpress
