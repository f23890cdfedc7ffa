// The command line's progress: in the notification area where the desktop has one, else in a
// small window of the program's own; both offer Stop.
#include "ui/qt/tray_icon.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QTest>

namespace quillpress {
namespace {

TEST(QtNotificationIconTest, WithoutANotificationAreaTheHintHasAWindowWithABarAndStop) {
  QtNotificationIcon icon(/*trayAvailable=*/false);
  EXPECT_EQ(icon.progressWindow(), nullptr);
  icon.show("quillpress");
  const ProgressWindow* window = icon.progressWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), QString::fromLatin1(kProgressWindowTitle));
  EXPECT_EQ(window->label()->text(), QStringLiteral("quillpress"));
  icon.setHint("[3/20] notes.txt 43%");
  icon.setPercent(43);
  EXPECT_EQ(window->label()->text(), QStringLiteral("[3/20] notes.txt 43%"));
  EXPECT_EQ(window->bar()->value(), 43);
  // A screen reader reads what the window shows.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(window->label())->text(QAccessible::Name),
            QStringLiteral("[3/20] notes.txt 43%"));
  // The whole hint fits, and so does the title.
  EXPECT_GE(window->label()->width(),
            window->label()->fontMetrics().horizontalAdvance(window->label()->text()));
  EXPECT_GT(window->width(), window->fontMetrics().horizontalAdvance(window->windowTitle()));
  EXPECT_FALSE(icon.stopAsked());
  QTest::mouseClick(window->stopButton(), Qt::LeftButton);
  EXPECT_TRUE(icon.stopAsked());
  icon.remove();
  EXPECT_EQ(icon.progressWindow(), nullptr);
}

TEST(QtNotificationIconTest, ClosingTheProgressWindowAsksToStop) {
  QtNotificationIcon icon(/*trayAvailable=*/false);
  icon.show("notes.txt 0%");
  const_cast<ProgressWindow*>(icon.progressWindow())->close();
  EXPECT_TRUE(icon.stopAsked());
}

// A name that looks like markup is shown as it is, not rendered.
TEST(QtNotificationIconTest, TheProgressWindowShowsANameAsPlainText) {
  QtNotificationIcon icon(/*trayAvailable=*/false);
  icon.show("<font size=7 color=red>RICH <img src=x>.txt 5%");
  EXPECT_EQ(icon.progressWindow()->label()->textFormat(), Qt::PlainText);
}

TEST(QtNotificationIconTest, WithANotificationAreaNoWindowIsShownAndTheMenuOffersStop) {
  QtNotificationIcon icon(/*trayAvailable=*/true);
  icon.show("quillpress");
  icon.setHint("43%");
  EXPECT_EQ(icon.progressWindow(), nullptr);
  ASSERT_NE(icon.menu(), nullptr);
  ASSERT_EQ(icon.menu()->actions().size(), 1);
  EXPECT_EQ(icon.menu()->actions().front()->text(), QString::fromLatin1(kStopCaption));
  EXPECT_FALSE(icon.stopAsked());
  icon.menu()->actions().front()->trigger();
  EXPECT_TRUE(icon.stopAsked());
  icon.remove();
}

}  // namespace
}  // namespace quillpress
