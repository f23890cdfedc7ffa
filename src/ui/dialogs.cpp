#include "ui/dialogs.h"

#include <QMessageBox>

#include "ui/text.h"

namespace quillpress {

bool AskOverwrite(QWidget* owner, const std::string& question) {
  const auto answer = QMessageBox::warning(owner, QStringLiteral("quillpress: HTML file exists"),
                                           ToQString(question),
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  return answer == QMessageBox::Yes;
}

void ShowErrorMessage(QWidget* owner, const std::string& message) {
  QMessageBox::critical(owner, QStringLiteral("quillpress"), ToQString(message), QMessageBox::Ok);
}

}  // namespace quillpress
