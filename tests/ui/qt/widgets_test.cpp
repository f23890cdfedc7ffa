// The window's own widgets: the spin field, the flat image button, the link label, the progress
// bar, and the choice of the window's font.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "ui/qt/flat_image_button.h"
#include "ui/qt/icons.h"
#include "ui/qt/link_label.h"
#include "ui/qt/progress_bar.h"
#include "ui/qt/spin_field.h"
#include "ui/qt/window_font.h"

namespace quillpress {
namespace {

TEST(SpinFieldTest, ArrowsStayInsideTheRange) {
  SpinField field(1, 3000);
  field.setValue(2999);
  field.stepBy(1);
  EXPECT_EQ(field.value(), 3000);
  // 3000 + 5 would be 3005; a step that overshoots stops at the limit instead of being refused.
  field.stepBy(5);
  EXPECT_EQ(field.value(), 3000);
  field.setValue(2);
  field.stepBy(-10);
  EXPECT_EQ(field.value(), 1);
  // From a value typed out of range, a step lands inside it.
  field.setValue(5000);
  // 5000 - 1 = 4999 is still above the range, so the result is the upper limit.
  field.stepBy(-1);
  EXPECT_EQ(field.value(), 3000);
}

TEST(SpinFieldTest, AcceptsOnlyASignAndDigitsFromTheKeyboard) {
  SpinField field(1, 3000);
  QSignalSpy changes(&field, &SpinField::changed);
  // Selects the starting text, so that the first key typed replaces it.
  QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
  // "x" and "." are refused without a signal; the accepted 4, 2 and 5 give one change each, hence
  // three.
  QTest::keyClicks(&field, "4x2.5");
  EXPECT_EQ(field.text(), "425");
  EXPECT_EQ(changes.count(), 3);
  QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
  // A sign and eleven digits are typed, but the field keeps ten characters: the sign and nine
  // digits.
  QTest::keyClicks(&field, "-12345678901");
  EXPECT_EQ(field.text(), "-123456789");
}

TEST(SpinFieldTest, ClampsToTheNearerLimit) {
  // Typed text and what clamping leaves. An empty field or a lone sign holds no number and becomes
  // the lower limit; "007" is in range but is rewritten as "7".
  const std::pair<QString, QString> cases[] = {{"5000", "3000"}, {"0", "1"}, {"-4", "1"},
                                               {"", "1"},        {"-", "1"}, {"007", "7"},
                                               {"3000", "3000"}};
  for (const auto& [typed, kept] : cases) {
    SpinField field(1, 3000);
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    // Needed for the empty case: typing nothing would leave the starting text in place.
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClicks(&field, typed);
    field.clampToRange();
    EXPECT_EQ(field.text(), kept) << typed.toStdString();
  }
}

TEST(FlatImageButtonTest, PutsTheImageEightPixelsLeftOfTheCaption) {
  QPixmap red(16, 16);
  red.fill(Qt::red);
  FlatImageButton button(QIcon(red), 16, "&Specify CSS");
  // Wider than the button needs, so the gap must not grow with the spare width.
  button.resize(button.sizeHint() + QSize(20, 0));
  EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
  const QImage image = button.grab().toImage();
  // Columns holding the image (red) and the caption (dark), in the middle band.
  int imageRight = -1;
  int captionLeft = -1;
  for (int x = 0; x < image.width(); ++x) {
    // Nine rows around the middle: for a height of 24, rows 8 to 16.
    for (int y = image.height() / 2 - 4; y <= image.height() / 2 + 4; ++y) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60) imageRight = x;
      // Dark pixels left of the image, such as a border, don't count, because imageRight is still
      // negative there. Once set, captionLeft keeps the first dark column.
      if (captionLeft < 0 && imageRight >= 0 && x > imageRight && pixel.lightness() < 128) {
        captionLeft = x;
      }
    }
  }
  ASSERT_GE(imageRight, 0);
  ASSERT_GT(captionLeft, imageRight);
  // The caption starts 8 pixels after the image; its first glyph may keep one pixel of its own.
  const int gap = captionLeft - imageRight - 1;
  // With the image ending in column 30 and the caption starting in column 39, the gap is 39 - 30 -
  // 1 = 8.
  EXPECT_GE(gap, 8);
  EXPECT_LE(gap, 9);
}

TEST(FlatImageButtonTest, IsClickedByItsAccelerator) {
  QWidget window;
  // The window is the parent and deletes the button.
  auto* button = new FlatImageButton(OpenImage(), 20, "&Open and convert", &window);
  QSignalSpy clicks(button, &FlatImageButton::clicked);
  window.show();
  window.activateWindow();
  // Qt gives shortcuts to the active window only, so the key must not be sent earlier.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Pressed at once, released (clicked) a moment later.
  QTest::keyClick(&window, Qt::Key_O, Qt::AltModifier);
  EXPECT_TRUE(clicks.wait(5000));
  button->setEnabled(false);
  QTest::keyClick(&window, Qt::Key_O, Qt::AltModifier);
  // Here the wait has to run out: a disabled button ignores its accelerator, and the count stays
  // at the one earlier click.
  EXPECT_FALSE(clicks.wait(300));
  EXPECT_EQ(clicks.count(), 1);
}

TEST(LinkLabelTest, ReportsPressesOfAnyButtonAndLeftClicks) {
  LinkLabel label("link");
  label.resize(60, 13);
  QSignalSpy presses(&label, &LinkLabel::pressed);
  QSignalSpy clicks(&label, &LinkLabel::clicked);
  // A right press is reported with its button and modifiers, but only the left button makes a
  // click.
  QTest::mouseClick(&label, Qt::RightButton, Qt::ShiftModifier);
  ASSERT_EQ(presses.count(), 1);
  EXPECT_EQ(presses[0][0].value<Qt::MouseButton>(), Qt::RightButton);
  EXPECT_EQ(presses[0][1].value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
  EXPECT_EQ(clicks.count(), 0);
  QTest::mouseClick(&label, Qt::LeftButton);
  EXPECT_EQ(presses.count(), 2);
  EXPECT_EQ(clicks.count(), 1);
  // Released outside the label: no click.
  QTest::mousePress(&label, Qt::LeftButton);
  // x = 200 lies well outside the label's width of 60.
  QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(200, 5));
  EXPECT_EQ(clicks.count(), 1);
}

// Pixels of the bar's chunk, drawn in a red of its own: the groove and the border are grey.
int ChunkPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor colour = image.pixelColor(x, y);
      // Grey has equal channels and gives 0, while pure red gives 255; the margin of 60 leaves
      // slight tints out.
      if (colour.red() - colour.blue() > 60) ++count;
    }
  }
  return count;
}

TEST(BorderedProgressBarTest, AnEmptyBarShowsNoChunk) {
  BorderedProgressBar bar(2);
  QPalette palette = bar.palette();
  // A fixed chunk colour keeps the count independent of the desktop's theme.
  palette.setColor(QPalette::Highlight, Qt::red);
  bar.setPalette(palette);
  bar.resize(345, 17);
  bar.setRange(0, 100);
  bar.setValue(0);
  EXPECT_EQ(ChunkPixels(bar.grab().toImage()), 0);
  // One step of 100 is about 3 pixels of a 345-pixel bar, and must already be visible.
  bar.setValue(1);
  EXPECT_GT(ChunkPixels(bar.grab().toImage()), 0);
}

TEST(WindowFontTest, TakesTheLargestSizeAtWhichTheCaptionsFit) {
  struct Case {
    const char* name;
    double scale;
    int fittingUpTo;  // the largest pixel size that fits
    int largest, smallest;
  };
  // The limits grow with the scale: at 1.75, 8 becomes 14 and 11 becomes 19 (19.25 without its
  // fraction).
  for (const Case& c :
       {Case{"as designed", 1, 9, 11, 8}, Case{"a 14-point desktop", 1.75, 17, 19, 14}}) {
    SCOPED_TRACE(c.name);
    const QFont fitting = ChooseWindowFont(c.scale, [&](const QFont& font) {
      // pixelSize() is -1 for a font set in points, so the first test turns such a candidate down.
      return font.pixelSize() > 0 && font.pixelSize() <= c.fittingUpTo;
    });
    EXPECT_EQ(fitting.pixelSize(), c.fittingUpTo);
    const QFont first = ChooseWindowFont(c.scale, [](const QFont&) { return true; });
    // When everything fits, the first candidate wins; it may be set in pixels or in points, and
    // either form is accepted.
    EXPECT_TRUE(first.pixelSize() == c.largest || first.pointSizeF() == 8 * c.scale);
    const QFont none = ChooseWindowFont(c.scale, [](const QFont&) { return false; });
    // With nothing fitting, the smallest size is still returned, so the caller has a font to use.
    EXPECT_EQ(none.pixelSize(), c.smallest);
  }
}

TEST(WindowFontTest, TheLayoutGrowsWithTheDesktopFontOnly) {
  struct Case {
    const char* name;
    double points;
    double scale;
  };
  // The scale is the point size over the designed 8: 10 / 8 = 1.25 and 14 / 8 = 1.75. For 6 points
  // it would be 0.75, but it never goes below 1.
  for (const Case& c : {Case{"smaller than designed", 6, 1}, Case{"as designed", 8, 1},
                        Case{"ordinary", 10, 1.25}, Case{"large text", 14, 1.75}}) {
    SCOPED_TRACE(c.name);
    QFont font(QStringLiteral("Sans Serif"));
    font.setPointSizeF(c.points);
    EXPECT_DOUBLE_EQ(LayoutScale(font), c.scale);
  }
}

}  // namespace
}  // namespace quillpress
