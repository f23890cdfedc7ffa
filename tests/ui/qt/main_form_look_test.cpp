// What the window looks like: its frame and place on the screen, every control's place, kind and
// caption, the focus order, the hints, captions that fit, link colours that stay readable, and
// what screen readers are told.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <cstdlib>

#include "base/build_info.h"
#include "engine/convert.h"
#include "ui/qt/flat_image_button.h"
#include "ui/qt/link_label.h"
#include "ui/qt/path_label.h"
#include "ui/qt/progress_bar.h"
#include "ui/qt/spin_field.h"
#include "ui_test_support.h"

namespace quillpress::testing {
namespace {

// A minimum and a maximum equal to the size keep the user from resizing the window, so all three
// are checked. 485 x 261 is also the base that the large-font test below multiplies.
TEST_F(MainFormTest, IsASmallFixedWindow) {
  TMainForm& form = createForm();
  EXPECT_EQ(form.windowTitle(), "quillpress v1.1");
  EXPECT_EQ(form.size(), QSize(485, 261));
  EXPECT_EQ(form.minimumSize(), QSize(485, 261));
  EXPECT_EQ(form.maximumSize(), QSize(485, 261));
  const Qt::WindowFlags flags = form.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(form.windowIcon().isNull());
  EXPECT_TRUE(form.acceptDrops());
}

TEST_F(MainFormTest, PlacesEveryControlAsDesigned) {
  // Places are relative to each control's parent: chEntities at (12, 20) is measured from the
  // corner of GroupBox1, not of the window. Moving an option out of the group box would therefore
  // change what its numbers mean, which is why the parents are checked as well.
  TMainForm& form = createForm();
  const struct {
    const char* name;
    const char* kind;
    QRect place;
    const char* text;  // null: not a captioned control
  } controls[] = {
      {"GroupBox1", "QGroupBox", {4, 4, 477, 145}, "Options"},
      {"chEntities", "QCheckBox", {12, 20, 129, 17}, "Create HTML entities"},
      {"entlabel", "quillpress::LinkLabel", {148, 20, 61, 13}, "Edit entity list"},
      {"chFixBold", "QCheckBox", {12, 44, 137, 17}, "Fix *bold* and _italic_"},
      {"chURL", "QCheckBox", {12, 68, 97, 17}, "Detect URL's"},
      {"chIncludeCSS", "QCheckBox", {12, 92, 81, 17}, "Include CSS"},
      {"btSelCSS", "quillpress::FlatImageButton", {100, 88, 93, 21}, "&Specify CSS"},
      {"lbCSS", "QLabel", {196, 88, 277, 21}, "No CSS specified"},
      {"chJoinPara",
       "QCheckBox",
       {12, 116, 249, 17},
       "Attempt to join paragraphs, minimum line length:"},
      {"spMinLength", "quillpress::SpinField", {260, 112, 65, 22}, nullptr},
      {"btOpen", "quillpress::FlatImageButton", {0, 160, 129, 29}, "&Open and convert"},
      {"ProgressBar", "QProgressBar", {132, 167, 345, 17}, nullptr},
      {"lbFilename", "quillpress::LinkLabel", {0, 196, 477, 13}, ""},
      {"btRegistry", "quillpress::FlatImageButton", {4, 216, 145, 21}, "Create shell shortcut"},
      {"StatusBar", "QStatusBar", {0, 242, 485, 19}, nullptr},
  };
  for (const auto& control : controls) {
    SCOPED_TRACE(control.name);
    // findChild searches the whole tree by object name, so it also reaches the options nested in
    // the group box. A control that loses its object name fails here even if it still works.
    auto* widget = form.findChild<QWidget*>(QString::fromLatin1(control.name));
    ASSERT_NE(widget, nullptr);
    // inherits() compares the class name with the widget's class and its bases, namespace
    // included, so a subclass of the listed kind passes too.
    EXPECT_TRUE(widget->inherits(control.kind)) << widget->metaObject()->className();
    EXPECT_EQ(widget->geometry(), control.place);
    // This has to come before the comparison below: a std::string must not be compared with a null
    // pointer.
    if (control.text == nullptr) continue;
    QString text;
    // A cast to the wrong class gives null, so each widget takes its text from the branch that
    // fits it. FlatImageButton and LinkLabel are caught through their Qt base classes. Button text
    // keeps its ampersand, as the table spells it.
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
    if (auto* box = qobject_cast<QGroupBox*>(widget)) text = box->title();
    EXPECT_EQ(text.toStdString(), control.text);
  }
  // The option controls sit in the group box.
  for (QWidget* option : std::initializer_list<QWidget*>{
           form.chEntities, form.entlabel, form.chFixBold, form.chURL, form.chIncludeCSS,
           form.btSelCSS, form.lbCSS, form.chJoinPara, form.spMinLength}) {
    EXPECT_EQ(option->parentWidget(), form.GroupBox1) << option->objectName().toStdString();
  }
  EXPECT_EQ(form.spMinLength->minimum(), 1);
  EXPECT_EQ(form.spMinLength->maximum(), 3000);
  EXPECT_EQ(form.spMinLength->value(), 50);
  EXPECT_EQ(form.lbCSS->frameShadow(), QFrame::Sunken);
  EXPECT_TRUE(form.lbFilename->alignment() & Qt::AlignHCenter);
  // The home link ends where designed; a longer address grows to the left.
  EXPECT_EQ(form.homeurl->geometry().right(), 476);
  EXPECT_EQ(form.homeurl->geometry().top(), 220);
  EXPECT_GE(form.homeurl->width(), 109);
  // QRect::right() is the last pixel inside, so the designed box ends at 368 + 109 - 1 = 476. A
  // text wider than 109 moves the left edge, and the exact box can then not be expected.
  if (form.homeurl->fontMetrics().horizontalAdvance(form.homeurl->text()) <= 109) {
    EXPECT_EQ(form.homeurl->geometry(), QRect(368, 220, 109, 13));
  }
}

// Every control with a caption is at least as wide as the caption wants.
void ExpectCaptionsFit(TMainForm& form) {
  // The element type is spelled out because the pointers are of different classes and the compiler
  // could not deduce a common one.
  for (QWidget* control : std::initializer_list<QWidget*>{
           form.chEntities, form.chFixBold, form.chURL, form.chIncludeCSS, form.chJoinPara,
           form.btSelCSS, form.btOpen, form.btRegistry, form.entlabel, form.lbCSS}) {
    // The size hint follows the control's present font and text, while its width comes from the
    // layout. Calling this after a change of font therefore shows whether the layout grew enough.
    EXPECT_LE(control->sizeHint().width(), control->width())
        << control->objectName().toStdString() << " in " << form.font().family().toStdString()
        << " " << form.font().pixelSize() << "px";
  }
}

TEST_F(MainFormTest, EveryCaptionFitsItsControl) {
  TMainForm& form = createForm();
  ExpectCaptionsFit(form);
  // The button has two captions and one width, so the second caption is tried as well. Setting the
  // text directly measures it without pressing the button and what that would set off.
  form.btRegistry->setText("Remove shell shortcut");
  EXPECT_LE(form.btRegistry->sizeHint().width(), form.btRegistry->width());
  EXPECT_LE(form.homeurl->fontMetrics().horizontalAdvance(form.homeurl->text()),
            form.homeurl->width());
}

// A 14-point desktop font: the window, its controls and its font grow by 14/8, and every caption
// still fits.
TEST_F(MainFormTest, FollowsALargeDesktopFont) {
  // The font is changed before the window is created and put back straight after, so later tests
  // start with the font they expect. The sizes checked below must therefore have been fixed while
  // the window was being built.
  const QFont before = QApplication::font();
  QFont large = before;
  large.setPointSize(14);
  QApplication::setFont(large);
  TMainForm& form = createForm();
  QApplication::setFont(before);
  EXPECT_EQ(form.size(), QSize(849, 457));  // 485 x 261 times 1.75
  // Each number is scaled and rounded: from {0, 160, 129, 29}, 160 becomes 280, 129 becomes 225.75
  // and so 226, and 29 becomes 50.75 and so 51.
  EXPECT_EQ(form.btOpen->geometry(), QRect(0, 280, 226, 51));
  // The status bar must still reach the last pixel row, 457 - 1, although its top and height are
  // scaled from their own numbers.
  EXPECT_EQ(form.StatusBar->geometry().bottom(), 456);
  EXPECT_GE(QFontInfo(form.font()).pixelSize(), 14);
  ExpectCaptionsFit(form);
}

// At a 16-point desktop font (twice the design) the squares of the check boxes and the spin
// field's buttons grow with the rest.
TEST_F(MainFormTest, CheckBoxesAndSpinButtonsGrowWithTheFont) {
  // Builds a window at the given font size and returns the width of a check box square and of the
  // spin field's up button. It returns plain numbers because the window is gone by the time they
  // are compared.
  const auto measure = [&](int points) {
    const QFont before = QApplication::font();
    QFont font = before;
    font.setPointSize(points);
    QApplication::setFont(font);
    TMainForm& form = createForm();
    QApplication::setFont(before);
    // Describes the spin field to its style the way a paint would. The style works out the
    // button's rectangle from this option, so the rectangle, the arrows and the sub-controls have
    // to be filled in before it is asked.
    QStyleOptionSpinBox spin;
    spin.initFrom(form.spMinLength);
    spin.rect = form.spMinLength->rect();
    spin.buttonSymbols = QAbstractSpinBox::UpDownArrows;
    spin.subControls = QStyle::SC_All;
    const QRect up = form.spMinLength->style()->subControlRect(
        QStyle::CC_SpinBox, &spin, QStyle::SC_SpinBoxUp, form.spMinLength);
    const int indicator =
        form.chEntities->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, form.chEntities);
    ExpectCaptionsFit(form);
    // The window goes before the next call creates its own; `form` must not be used after this
    // line.
    form_.reset();
    return std::pair{indicator, up.width()};
  };
  // 8 points is the design size, at which nothing is scaled, so 16 points should double both
  // widths.
  const auto [designedIndicator, designedButton] = measure(8);
  const auto [largeIndicator, largeButton] = measure(16);
  EXPECT_EQ(largeIndicator, 2 * designedIndicator);
  // One pixel is allowed for rounding: a button 16 pixels wide at the design size may come out at
  // 31.
  EXPECT_GE(largeButton, 2 * designedButton - 1);
}

TEST_F(MainFormTest, OnlyTheOptionsTakeTheFocusInTheirOwnOrder) {
  TMainForm& form = createForm();
  // This is not the order from top to bottom: chIncludeCSS, at height 92, comes before chURL, at
  // height 68. Sorting the controls by place would break the expected order.
  QWidget* const order[] = {form.chEntities, form.chFixBold,  form.chIncludeCSS,
                            form.chURL,      form.chJoinPara, form.spMinLength};
  for (QWidget* control : order) {
    // The policy is a set of bits, and stronger policies contain TabFocus, so the bit is tested
    // and not the whole value.
    EXPECT_TRUE(control->focusPolicy() & Qt::TabFocus) << control->objectName().toStdString();
  }
  for (QWidget* control : std::initializer_list<QWidget*>{
           form.btOpen, form.btSelCSS, form.btRegistry, form.entlabel, form.homeurl,
           form.lbFilename, form.lbCSS, form.ProgressBar, form.StatusBar, form.GroupBox1}) {
    EXPECT_EQ(control->focusPolicy(), Qt::NoFocus) << control->objectName().toStdString();
  }
  // The controls that Tab stops at, in the order of the focus chain (the spin field's own
  // line edit belongs to it).
  std::vector<QWidget*> stops;
  // The focus chain is a ring that also holds widgets Tab skips, so the walk filters them and ends
  // when it is back at the window. isVisibleTo asks whether a control would show if the window
  // did, so the result does not depend on the window being on the screen.
  QWidget* current = &form;
  do {
    current = current->nextInFocusChain();
    if (current != &form && (current->focusPolicy() & Qt::TabFocus) &&
        current->parentWidget() != form.spMinLength && current->isVisibleTo(&form)) {
      stops.push_back(current);
    }
  } while (current != &form);
  EXPECT_EQ(stops, std::vector<QWidget*>(std::begin(order), std::end(order)));
}

TEST_F(MainFormTest, HintsShowForTheOptionsAndTheShortcutButtonOnly) {
  // The hints are compared to the character, with their hand-set line breaks and the blanks that
  // end some lines, such as the one after "bold text with".
  TMainForm& form = createForm();
  EXPECT_EQ(form.chEntities->toolTip().toStdString(),
            "Replaces certain characters with their HTML entities.\n"
            "Note that critical entities (<,>,\",&) are always replaced!\n"
            "\n"
            "Generally it is useless as modern browsers support those characters\n"
            "in their native mode. Also, using entities increases file size considerably,\n"
            "up to 30...40%.\n"
            "Do not enable that if you plan to convert the HTML to Rocket E-Book (REB)\n"
            "format (.rb), as conversion tools do not support all entities.\n"
            "\n"
            "Also, replacing entities is really really slow....");
  EXPECT_EQ(form.chFixBold->toolTip().toStdString(),
            "Some text files have italics marked with underscores and bold text with \n"
            "asterisks. If enabled, then quillpress will replace those with appropriate HTML\n"
            "tags.");
  EXPECT_EQ(form.chURL->toolTip().toStdString(),
            "Attempts to detect URL's (using HTTP and WWW) and create hyperlinks.");
  EXPECT_EQ(form.chIncludeCSS->toolTip().toStdString(),
            "Includes your own stylesheet to the HTML. ");
  EXPECT_EQ(form.chJoinPara->toolTip().toStdString(),
            "Attempts to re-join paragraphs.\n"
            "Surprisingly accurate, if correct minimum line length is used.");
  EXPECT_EQ(form.btRegistry->toolTip().toStdString(),
            "Create or remove quillpress shortcut to the right-click menu of .txt files in\n"
            "the file manager. Note that current conversion settings will be used and\n"
            "this window won't be available.");
  for (QWidget* quiet : std::initializer_list<QWidget*>{
           form.entlabel, form.lbFilename, form.homeurl, form.btOpen, form.btSelCSS, form.lbCSS,
           form.spMinLength, form.ProgressBar}) {
    EXPECT_TRUE(quiet->toolTip().isEmpty()) << quiet->objectName().toStdString();
  }
}

TEST_F(MainFormTest, LinksLookLikeLinks) {
  TMainForm& form = createForm();
  // lbFilename has no text yet, but cursor, underline and colour are properties of the label and
  // can be checked without one.
  for (LinkLabel* link : {form.entlabel, form.homeurl, form.lbFilename}) {
    SCOPED_TRACE(link->objectName().toStdString());
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(link->font().underline());
    // Navy on the light background of the default palette.
    EXPECT_EQ(link->textColor(), QColor(0, 0, 128));
    // The family and size are the window's.
    EXPECT_EQ(link->font().family(), form.font().family());
  }
}

// A dark theme's colours, as qt6ct's "darker" scheme sets them.
QPalette DarkPalette() {
  // Roles that are not set here keep the application's default colours. setColor without a group
  // sets the active, inactive and disabled colours alike, so the focus of the window does not
  // matter.
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
  dark.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
  dark.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
  dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
  dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
  dark.setColor(QPalette::ButtonText, QColor(0xe0, 0xe0, 0xe0));
  dark.setColor(QPalette::Link, QColor(0x8a, 0xb4, 0xf8));
  return dark;
}

// Whether `image` holds a pixel of exactly `colour` (the underline is drawn solid in it).
bool HasPixel(const QImage& image, const QColor& colour) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // rgb() leaves out transparency. Smoothed letter edges are blends of text and background and
      // do not match, so a hit needs a pixel drawn in the full colour.
      if (image.pixelColor(x, y).rgb() == colour.rgb()) return true;
    }
  }
  return false;
}

TEST(LinkColourTest, ContrastRatiosAreThoseOfTheGuidelines) {
  // The ratio is (lighter + 0.05) / (darker + 0.05) in relative luminance: 1.05 / 0.05 = 21 for
  // white and black, in either order of the arguments.
  EXPECT_DOUBLE_EQ(ContrastRatio(Qt::black, Qt::white), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(Qt::white, Qt::black), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1.0);
  // Navy on white, and on the near-black of a dark theme.
  EXPECT_NEAR(ContrastRatio(kNavy, Qt::white), 16.0, 0.1);
  // Navy's luminance is about 0.016 and this grey's about 0.013, so the ratio is about 0.066 /
  // 0.063 = 1.04: the text would all but vanish.
  EXPECT_LT(ContrastRatio(kNavy, QColor(0x1e, 0x1e, 0x1e)), 1.1);
}

TEST(LinkColourTest, NavyWhereItIsReadableElseThePalettesLinkColour) {
  const QColor link(0x8a, 0xb4, 0xf8);
  const struct {
    const char* name;
    QColor window;
    QColor expected;
  } cases[] = {
      {"white", Qt::white, kNavy},
      {"Fusion's light grey", QColor(0xef, 0xef, 0xef), kNavy},
      {"a mid grey that still carries navy", QColor(0x9a, 0x9a, 0x9a), kNavy},
      {"a grey too dark for navy", QColor(0x70, 0x70, 0x70), link},
      {"a dark theme", QColor(0x30, 0x30, 0x30), link},
      {"black", Qt::black, link},
  };
  // The two mid greys enclose the limit: navy reaches about 5.7 on 0x9a and about 3.2 on 0x70, so
  // the change to the palette's link colour must happen between them.
  for (const auto& c : cases) {
    QPalette palette;
    palette.setColor(QPalette::Window, c.window);
    palette.setColor(QPalette::Link, link);
    EXPECT_EQ(LinkTextColor(palette), c.expected) << c.name;
    // Whichever is chosen, navy is only kept when it is readable.
    if (c.expected == kNavy) {
      EXPECT_GE(ContrastRatio(kNavy, c.window), kMinimumLinkContrast) << c.name;
    }
  }
}

TEST_F(MainFormTest, LinksStayReadableUnderADarkPalette) {
  TMainForm& form = createForm();
  const QPalette dark = DarkPalette();
  form.setPalette(dark);
  // The palette changes after the window was built, so a colour picked once at construction would
  // fail here. lbFilename is left out because it has no text yet, and so no underline to look for
  // in the picture.
  for (LinkLabel* link : {form.entlabel, form.homeurl}) {
    SCOPED_TRACE(link->objectName().toStdString());
    const QColor background = link->palette().color(QPalette::Window);
    EXPECT_EQ(background, dark.color(QPalette::Window));
    EXPECT_EQ(link->textColor(), dark.color(QPalette::Link));
    EXPECT_GE(ContrastRatio(link->textColor(), background), kMinimumLinkContrast);
    EXPECT_TRUE(link->font().underline());
    // What is drawn: the link colour, no navy.
    const QImage drawn = link->grab().toImage();
    EXPECT_TRUE(HasPixel(drawn, dark.color(QPalette::Link)));
    EXPECT_FALSE(HasPixel(drawn, kNavy));
  }
  // Back to a light palette: navy again.
  form.setPalette(QPalette(QColor(0xef, 0xef, 0xef)));
  // A palette made from one colour uses it as the window background and derives the others, so
  // navy has enough contrast again.
  EXPECT_EQ(form.homeurl->textColor(), kNavy);
  EXPECT_TRUE(HasPixel(form.homeurl->grab().toImage(), kNavy));
}

// ---- Accessibility ------------------------------------------------------------------------

TEST_F(MainFormTest, EveryControlHasAnAccessibleName) {
  TMainForm& form = createForm();
  // The ampersand of a caption is not part of the name: "&Open and convert" is read as "Open and
  // convert". The spin field, the bars and the still empty result label have no caption to take a
  // name from and need one of their own.
  const std::pair<QWidget*, const char*> controls[] = {
      {form.GroupBox1, "Options"},
      {form.chEntities, "Create HTML entities"},
      {form.entlabel, "Edit entity list"},
      {form.chFixBold, "Fix *bold* and _italic_"},
      {form.chURL, "Detect URL's"},
      {form.chIncludeCSS, "Include CSS"},
      {form.btSelCSS, "Specify CSS"},
      {form.lbCSS, "No CSS specified"},
      {form.chJoinPara, "Attempt to join paragraphs, minimum line length:"},
      {form.spMinLength, "Minimum line length"},
      {form.btOpen, "Open and convert"},
      {form.ProgressBar, "Progress"},
      {form.lbFilename, "Resulting HTML file"},
      {form.btRegistry, "Create shell shortcut"},
      {form.homeurl, kHomePageAddress},
      {form.StatusBar, "Status"},
  };
  for (const auto& [control, name] : controls) {
    EXPECT_EQ(AccessibleName(control).toStdString(), name) << control->objectName().toStdString();
  }
  // Names that follow the text: the shortcut button's caption, the result's file name.
  QTest::mouseClick(form.btRegistry, Qt::LeftButton);
  EXPECT_EQ(AccessibleName(form.btRegistry), "Remove shell shortcut");
  form.lbFilename->setText("story.html");
  // The label's name was "Resulting HTML file" while it was empty; once it has a text, the text
  // takes over.
  EXPECT_EQ(AccessibleName(form.lbFilename), "story.html");
}

TEST_F(MainFormTest, ScreenReadersSeeTheLinksAsLinksThatCanBePressed) {
  TMainForm& form = createForm();
  for (LinkLabel* link : {form.entlabel, form.homeurl, form.lbFilename}) {
    // Qt owns and caches the interface, so it is not deleted here. The null checks are ASSERTs
    // because the lines after them use the pointer.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(link);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Link) << link->objectName().toStdString();
    ASSERT_NE(accessible->actionInterface(), nullptr);
    EXPECT_TRUE(accessible->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
  }
  for (QWidget* button :
       std::initializer_list<QWidget*>{form.btSelCSS, form.btOpen, form.btRegistry}) {
    EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->role(), QAccessible::Button)
        << button->objectName().toStdString();
  }
  // Pressing a link through its interface is a click on it.
  QAccessible::queryAccessibleInterface(form.homeurl)
      ->actionInterface()
      ->doAction(QAccessibleActionInterface::pressAction());
  // The result label opens the path in TargetFile, not its caption, so setting the variable is
  // enough and no conversion has to run.
  TargetFile = dir_.file("story.html");
  QAccessible::queryAccessibleInterface(form.lbFilename)
      ->actionInterface()
      ->doAction(QAccessibleActionInterface::pressAction());
  // The requests are kept in order, one for each press. The home page is asked for with a slash
  // that the label's own text does not have.
  EXPECT_EQ(shell_->requests,
            (std::vector<std::string>{"open " + std::string(kHomePageAddress) + "/",
                                      "open " + TargetFile}));
}

// ---- Place on the screen ------------------------------------------------------------------

TEST_F(MainFormTest, TheFrameIsCentredOnTheScreen) {
  TMainForm& form = createForm();
  // The window manager adds the frame when the window is shown; before that, frameGeometry() may
  // lack the title bar and the centre would be off. availableGeometry() leaves out panels and
  // docks, so the centre is that of the usable area.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QRect screen = form.screen()->availableGeometry();
  const QRect frame = form.frameGeometry();
  // Centred to the pixel (an odd difference in size leaves half a pixel either way).
  EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1) << frame.x();
  EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1) << frame.y();
}

TEST_F(MainFormTest, TheAmpersandMarksTheAccelerator) {
  TMainForm& form = createForm();
  form.activateWindow();
  // Shortcuts go to the active window, so the keys below would be lost without this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  // An accelerator presses the button and releases it a moment later, as a click.
  QTest::keyClick(&form, Qt::Key_O, Qt::AltModifier);
  EXPECT_TRUE(WaitFor([&] { return openDialog_->runs == 1; }, 5));
  // No choice was queued for the open dialog, so it counted as cancelled and started no job. The
  // window is idle and the stylesheet button can answer.
  QTest::keyClick(&form, Qt::Key_S, Qt::AltModifier);
  EXPECT_TRUE(WaitFor([&] { return cssDialog_->runs == 1; }, 5));
}

}  // namespace
}  // namespace quillpress::testing
