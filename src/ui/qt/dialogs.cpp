#include "ui/qt/dialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include "ui/controls.h"
#include "ui/qt/text.h"

namespace quillpress {

namespace {

// Room a window manager takes from the title bar for the icon and the buttons beside the title.
constexpr int kTitleBarButtonsInCharacters = 16;

}  // namespace

int WidthForTitle(const QWidget& window, const QString& title) {
  // Title bars mostly draw their text bold (openbox, Metacity, KWin's Breeze, Windows 7).
  QFont bold = window.font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  return metrics.horizontalAdvance(title) +
         metrics.averageCharWidth() * kTitleBarButtonsInCharacters;
}

namespace {

// A message box whose text is plain text: a file name is never taken for markup (Qt would
// render one that looks like rich text as such).
QMessageBox::StandardButton ShowBox(QWidget* owner, QMessageBox::Icon icon, const char* caption,
                                    const std::string& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) {
  QMessageBox box(icon, QString::fromUtf8(caption), ToQString(text), buttons, owner);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(defaultButton);
  // A box is as wide as its text: a short question would leave its caption cut in the title bar
  // ("quillpres…e exists"). A spacer across the box's grid keeps it wide enough for the caption.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    const int margins = grid->contentsMargins().left() + grid->contentsMargins().right();
    grid->addItem(new QSpacerItem(WidthForTitle(box, box.windowTitle()) - margins, 0),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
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
    // No lands here with every result not listed above, so only the two Yes buttons permit
    // overwriting.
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
