// The command line's progress: in the notification area where the desktop has one, else in a
// small window of the program's own.
#include "ui/qt/tray_icon.h"

#include <gtest/gtest.h>

namespace quillpress {
namespace {

TEST(QtNotificationIconTest, WithoutANotificationAreaTheHintHasAWindow) {
  QtNotificationIcon icon(/*trayAvailable=*/false);
  EXPECT_EQ(icon.progressWindow(), nullptr);
  icon.show("quillpress");
  ASSERT_NE(icon.progressWindow(), nullptr);
  EXPECT_TRUE(icon.progressWindow()->isVisible());
  EXPECT_EQ(icon.progressWindow()->windowTitle(), QString::fromLatin1(kProgressWindowTitle));
  EXPECT_EQ(icon.progressWindow()->text(), QStringLiteral("quillpress"));
  icon.setHint("[3/20] notes.txt 43%");
  EXPECT_EQ(icon.progressWindow()->text(), QStringLiteral("[3/20] notes.txt 43%"));
  // The whole hint fits.
  EXPECT_GE(icon.progressWindow()->width(),
            icon.progressWindow()->fontMetrics().horizontalAdvance(icon.progressWindow()->text()));
  icon.remove();
  EXPECT_EQ(icon.progressWindow(), nullptr);
}

TEST(QtNotificationIconTest, WithANotificationAreaNoWindowIsShown) {
  QtNotificationIcon icon(/*trayAvailable=*/true);
  icon.show("quillpress");
  icon.setHint("43%");
  EXPECT_EQ(icon.progressWindow(), nullptr);
  icon.remove();
}

}  // namespace
}  // namespace quillpress
