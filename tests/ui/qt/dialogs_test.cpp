// The message boxes: their captions and buttons, and names shown as plain text.
#include "ui/qt/dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "ui/controls.h"

namespace quillpress {
namespace {

// Runs `look` on the box once it is open, then presses `button` in it.
void WhenTheBoxOpens(const std::function<void(QMessageBox&)>& look,
                     QMessageBox::StandardButton button) {
  QTimer::singleShot(0, [=] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box == nullptr || !box->isVisible()) continue;
      look(*box);
      box->button(button)->click();
      return;
    }
    ADD_FAILURE() << "no message box";
  });
}

// A file name that looks like rich text is shown as it is: it cannot fake what the box says.
const std::string kRichName = "<font size=7 color=red>RICH <img src=x>.txt";

TEST(MessageBoxTest, TheOverwriteQuestionShowsTheNameAsPlainText) {
  const std::string question = "\"" + kRichName + "\" already exists.\r\nOwerwrite?";
  WhenTheBoxOpens(
      [&](QMessageBox& box) {
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        EXPECT_EQ(box.text().toStdString(), question);
        EXPECT_EQ(box.windowTitle(), QString::fromLatin1(kOverwriteCaption));
        EXPECT_EQ(static_cast<QAbstractButton*>(box.defaultButton()), box.button(QMessageBox::No));
      },
      QMessageBox::Yes);
  EXPECT_TRUE(AskOverwrite(nullptr, question));
}

TEST(MessageBoxTest, AnErrorShowsTheNameAsPlainText) {
  const std::string message = "Cannot open file \"" + kRichName + "\". No such file or directory";
  WhenTheBoxOpens(
      [&](QMessageBox& box) {
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        EXPECT_EQ(box.text().toStdString(), message);
        EXPECT_EQ(box.windowTitle(), QString::fromLatin1(kErrorCaption));
      },
      QMessageBox::Ok);
  ShowErrorMessage(nullptr, message);
}

TEST(MessageBoxTest, TheQuestionOfManyOffersTheAnswersForAll) {
  WhenTheBoxOpens(
      [](QMessageBox& box) {
        for (const QMessageBox::StandardButton button :
             {QMessageBox::Yes, QMessageBox::No, QMessageBox::YesToAll, QMessageBox::NoToAll}) {
          EXPECT_NE(box.button(button), nullptr) << button;
        }
      },
      QMessageBox::NoToAll);
  EXPECT_EQ(AskOverwriteOfMany(nullptr, "q"), OverwriteAnswer::kNoToAll);
}

// A box as wide as a short text would leave its caption cut in the title bar.
TEST(MessageBoxTest, AShortTextLeavesRoomForTheCaption) {
  const struct {
    const char* name;
    std::function<void()> show;
    QMessageBox::StandardButton button;
  } cases[] = {
      {"question", [] { AskOverwrite(nullptr, "\"a.html\" already exists.\r\nOwerwrite?"); },
       QMessageBox::No},
      {"question of many",
       [] { AskOverwriteOfMany(nullptr, "\"a.html\" already exists.\r\nOwerwrite?"); },
       QMessageBox::No},
      {"error", [] { ShowErrorMessage(nullptr, "x"); }, QMessageBox::Ok},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    int width = 0;
    int needed = 0;
    WhenTheBoxOpens(
        [&](QMessageBox& box) {
          width = box.width();
          needed = WidthForTitle(box, box.windowTitle());
        },
        each.button);
    each.show();
    EXPECT_GE(width, needed);
    EXPECT_GT(needed, 0);
  }
}

}  // namespace
}  // namespace quillpress
