// The window's handlers: start-up from the settings file, options written as they change, the
// stylesheet choice, the links and the context-menu button.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include <filesystem>
#include <functional>

#include "base/build_info.h"
#include "engine/convert.h"
#include "engine/entity_list.h"
#include "settings/keys.h"
#include "settings/locations.h"
#include "ui/qt/flat_image_button.h"
#include "ui/qt/link_label.h"
#include "ui/qt/path_label.h"
#include "ui/qt/spin_field.h"
#include "ui_test_support.h"

namespace quillpress::testing {
namespace {

namespace fs = std::filesystem;

// Held by a test that makes the entity list beside the test program when there is none and removes
// it again: ctest runs such tests side by side, and one must not remove the list another is
// looking at. A lock on a file of its own, which the system lets go when the process ends.
class EntityListLock {
 public:
  // Opening with O_CREAT makes the lock file on first use, and flock then blocks until no other
  // holder is left. The lock belongs to this one open() call, so a second EntityListLock in the
  // same test would wait for the first for ever. If open() fails, fd_ is negative and the test
  // goes on without a lock.
  EntityListLock()
      : fd_(open((EntityListFilePath() + ".test-lock").c_str(), O_RDWR | O_CREAT, 0600)) {
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  // Closing the descriptor lets the lock go. The lock file itself stays on disk: were it removed,
  // one process could lock the old file while another locked a newly made one, and both would go
  // ahead.
  ~EntityListLock() {
    if (fd_ >= 0) close(fd_);
  }
  // A copy would close the same descriptor a second time, and the first of the two to go would end
  // the lock early.
  EntityListLock(const EntityListLock&) = delete;
  EntityListLock& operator=(const EntityListLock&) = delete;

 private:
  // Owned by this object; negative when the file could not be opened.
  int fd_;
};

// ---- FormCreate ---------------------------------------------------------------------------

TEST_F(MainFormTest, StartsFromTheDefaultsWithoutASettingsFile) {
  TMainForm& form = createForm();
  EXPECT_FALSE(form.chEntities->isChecked());
  EXPECT_TRUE(form.chFixBold->isChecked());
  EXPECT_TRUE(form.chURL->isChecked());
  EXPECT_FALSE(form.chIncludeCSS->isChecked());
  EXPECT_EQ(form.lbCSS->text(), "No CSS specified");
  EXPECT_FALSE(form.chJoinPara->isChecked());
  EXPECT_EQ(form.spMinLength->value(), 50);
  EXPECT_EQ(form.btRegistry->text(), "Create shell shortcut");
  EXPECT_EQ(form.StatusBar->currentMessage(), "");
  EXPECT_EQ(form.lbFilename->text(), "");
  EXPECT_TRUE(form.idle());
  // Showing the options writes nothing.
  EXPECT_FALSE(fs::exists(settingsPath()));
  EXPECT_TRUE(messages_->errors.empty());
}

TEST_F(MainFormTest, ShowsTheStoredOptions) {
  const std::string css = dir_.write("style.css", "p { margin: 0 }\r\n");
  // Each value is the opposite of what the window shows without a settings file (120 against 50,
  // for instance), so a key that is not read makes its check fail.
  writeSettings("Entities=1\r\nBoldItalic=0\r\nURL=0\r\nIncludeCSS=1\r\nCSSFile=" + css +
                "\r\nJoinParagraphs=1\r\nMinLineLength=120\r\n");
  // Set before the window is created, because the button's caption is checked straight after
  // start-up.
  shellEntryPresent_ = true;
  TMainForm& form = createForm();
  EXPECT_TRUE(form.chEntities->isChecked());
  EXPECT_FALSE(form.chFixBold->isChecked());
  EXPECT_FALSE(form.chURL->isChecked());
  EXPECT_TRUE(form.chIncludeCSS->isChecked());
  EXPECT_EQ(form.lbCSS->text().toStdString(), css);
  EXPECT_TRUE(form.chJoinPara->isChecked());
  EXPECT_EQ(form.spMinLength->value(), 120);
  EXPECT_EQ(form.btRegistry->text(), "Remove shell shortcut");
}

TEST_F(MainFormTest, AStoredStylesheetThatIsGoneIsNotOffered) {
  const std::string css = dir_.file("deleted.css");
  writeSettings("IncludeCSS=1\r\nCSSFile=" + css + "\r\n");
  TMainForm& form = createForm();
  EXPECT_FALSE(form.chIncludeCSS->isChecked());
  EXPECT_EQ(form.lbCSS->text(), "No CSS specified");
  // The file still holds the old choice.
  EXPECT_TRUE(storedBool(keys::kIncludeCSS, false));
  EXPECT_EQ(storedString(keys::kCSSFile), css);
}

TEST_F(MainFormTest, AStoredMinimumLengthIsLimitedToTheFieldsRange) {
  // Pairs of stored text and the number shown. 5000 comes down to the upper limit 3000, 0 and -7
  // come up to the lower limit 1, and 0x20 is read as hexadecimal 32. Text that is no number gives
  // the default 50, not a limit.
  const std::pair<const char*, int> cases[] = {
      {"5000", 3000}, {"0", 1}, {"-7", 1}, {"0x20", 32}, {"words", 50}};
  for (const auto& [stored, shown] : cases) {
    writeSettings(std::string("MinLineLength=") + stored + "\r\n");
    TMainForm& form = createForm();
    EXPECT_EQ(form.spMinLength->text().toStdString(), std::to_string(shown)) << stored;
    // The window goes before the next round writes new settings and creates another. The reference
    // form must not be used after this line.
    form_.reset();
  }
}

// ---- Options ------------------------------------------------------------------------------

TEST_F(MainFormTest, EachCheckBoxWritesItsKeyAtOnce) {
  TMainForm& form = createForm();
  const struct {
    QCheckBox* box;
    const char* key;
  } boxes[] = {{form.chEntities, keys::kEntities},
               {form.chFixBold, keys::kBoldItalic},
               {form.chURL, keys::kURL},
               {form.chIncludeCSS, keys::kIncludeCSS},
               {form.chJoinPara, keys::kJoinParagraphs}};
  for (const auto& [box, key] : boxes) {
    // Read from the box instead of assumed, since two of the five start checked and the others do
    // not.
    const bool before = box->isChecked();
    QTest::mouseClick(box, Qt::LeftButton);
    // The second argument is the value for a missing key. Passing the opposite of what is expected
    // makes a click that stored nothing fail: chFixBold starts true, so false must be stored while
    // the fallback is true.
    EXPECT_EQ(storedBool(key, before), !before) << key;
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(storedBool(key, !before), before) << key;
  }
  EXPECT_TRUE(messages_->errors.empty());
}

// Leaving the field, as a click elsewhere or Tab would.
void LeaveField(QWidget* field) {
  // sendEvent delivers at once, so the event can live on the stack and the field's handler has
  // finished when this returns. The real keyboard focus does not move.
  QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(field, &leave);
}

// Selects everything, deletes it, then types one key at a time, so the field's handler sees the
// steps between: "75" passes through empty and "7". With an empty text no key follows the deletion
// and the field stays blank.
void TypeInto(SpinField* field, const QString& text) {
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClicks(field, text);
}

TEST_F(MainFormTest, TheSpinFieldWritesWhatIsTypedAndClampsOnLeaving) {
  TMainForm& form = createForm();
  TypeInto(form.spMinLength, "75");
  EXPECT_EQ(storedInteger(keys::kMinLineLength, 0), 75);

  TypeInto(form.spMinLength, "5000");
  // While typing goes on, the store takes the number as it stands, even above the limit of 3000.
  // Limiting it on each key would get in the way of the typing; leaving the field corrects both
  // the text and the stored value.
  EXPECT_EQ(storedInteger(keys::kMinLineLength, 0), 5000);
  LeaveField(form.spMinLength);
  EXPECT_EQ(form.spMinLength->text(), "3000");
  EXPECT_EQ(storedInteger(keys::kMinLineLength, 0), 3000);
}

TEST_F(MainFormTest, AFieldWithoutANumberCountsAsOne) {
  TMainForm& form = createForm();
  TypeInto(form.spMinLength, "");
  EXPECT_EQ(form.spMinLength->text(), "");
  // The blank field is stored as 1 at once although its text stays blank; the text is filled in
  // only when the field is left.
  EXPECT_EQ(storedInteger(keys::kMinLineLength, 0), 1);
  LeaveField(form.spMinLength);
  EXPECT_EQ(form.spMinLength->text(), "1");
  EXPECT_EQ(storedInteger(keys::kMinLineLength, 0), 1);
}

TEST_F(MainFormTest, ClosingStoresAnOutOfRangeValueAsItsLimit) {
  TMainForm& form = createForm();
  TypeInto(form.spMinLength, "0");
  EXPECT_EQ(storedInteger(keys::kMinLineLength, 50), 0);
  // No LeaveField() comes first: closing the window has to be enough to bring the stored 0 up to
  // 1. The fallback 50 differs from both numbers, so a missing key would show.
  form.close();
  EXPECT_EQ(storedInteger(keys::kMinLineLength, 50), 1);
}

TEST_F(MainFormTest, ChoosingAStylesheetChecksIncludeCssAndStoresBoth) {
  const std::string css = dir_.write("my style.css", "body { color: navy }\r\n");
  TMainForm& form = createForm();
  // If the box were already checked, the later check could not show that choosing a file ticks it.
  ASSERT_FALSE(form.chIncludeCSS->isChecked());
  // Queues the answer the test dialog gives when the button opens it; it must be in place before
  // the click.
  cssDialog_->choices.push_back({css});
  QTest::mouseClick(form.btSelCSS, Qt::LeftButton);
  EXPECT_EQ(cssDialog_->runs, 1);
  EXPECT_EQ(form.lbCSS->text().toStdString(), css);
  EXPECT_TRUE(form.chIncludeCSS->isChecked());
  EXPECT_TRUE(storedBool(keys::kIncludeCSS, false));
  EXPECT_EQ(storedString(keys::kCSSFile), css);
}

TEST_F(MainFormTest, CancellingTheStylesheetDialogChangesNothing) {
  TMainForm& form = createForm();
  QTest::mouseClick(form.btSelCSS, Qt::LeftButton);
  // The dialog did open, so the unchanged window is the result of cancelling and not of a button
  // that does nothing. No choice was queued, which counts as a cancel.
  EXPECT_EQ(cssDialog_->runs, 1);
  EXPECT_EQ(form.lbCSS->text(), "No CSS specified");
  EXPECT_FALSE(form.chIncludeCSS->isChecked());
  EXPECT_FALSE(fs::exists(settingsPath()));
}

TEST_F(MainFormTest, ARefusedWriteIsShownAndTheControlKeepsItsState) {
  // A folder where the settings file should be: the store refuses every write.
  fs::create_directory(settingsPath());
  TMainForm& form = createForm();
  QTest::mouseClick(form.chEntities, Qt::LeftButton);
  // The box flips before the write is tried, and a refused write does not flip it back.
  EXPECT_TRUE(form.chEntities->isChecked());
  ASSERT_EQ(messages_->errors.size(), 1u);
  EXPECT_EQ(messages_->errors[0], "Unable to write to " + settingsPath());

  // The window goes on: the next handler runs, and fails the same way.
  TypeInto(form.spMinLength, "9");
  EXPECT_EQ(form.spMinLength->text(), "9");
  // At least two, not an exact number: TypeInto() changes the text more than once, and each change
  // may try a write of its own.
  EXPECT_GE(messages_->errors.size(), 2u);
}

// ---- Links --------------------------------------------------------------------------------

TEST_F(MainFormTest, TheResultLabelOpensTheResultOrWithShiftItsFolder) {
  TMainForm& form = createForm();
  // Before any job there is nothing to open.
  QTest::mousePress(form.lbFilename, Qt::LeftButton);
  EXPECT_TRUE(shell_->requests.empty());

  // The labels read this global, so setting it gives the window a result without running a job.
  TargetFile = dir_.file("report.html");
  const std::string folder = dir_.path().string() + "/";
  QTest::mousePress(form.lbFilename, Qt::LeftButton);
  // Shift alone picks between file and folder; the mouse button makes no difference. The four
  // presses therefore give open, explore, open, explore.
  QTest::mousePress(form.lbFilename, Qt::RightButton, Qt::ShiftModifier);
  QTest::mousePress(form.lbFilename, Qt::MiddleButton);
  QTest::mousePress(form.lbFilename, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(shell_->requests,
            (std::vector<std::string>{"open " + TargetFile, "explore " + folder,
                                      "open " + TargetFile, "explore " + folder}));
}

TEST_F(MainFormTest, TheHomeLinkOpensTheHomePage) {
  TMainForm& form = createForm();
  EXPECT_EQ(form.homeurl->text().toStdString(), kHomePageAddress);
  QTest::mouseClick(form.homeurl, Qt::LeftButton);
  EXPECT_EQ(shell_->requests,
            (std::vector<std::string>{"open " + std::string(kHomePageAddress) + "/"}));
}

TEST_F(MainFormTest, TheEntityLinkEditsTheListTheJobReads) {
  const EntityListLock lock;
  const std::string list = EntityListFilePath();
  // Taken under the lock and before the click, because the click itself creates a missing list.
  // Only a list made by this test is removed at the end.
  const bool existed = fs::exists(list);
  TMainForm& form = createForm();
  QTest::mouseClick(form.entlabel, Qt::LeftButton);
  EXPECT_EQ(shell_->requests, (std::vector<std::string>{"edit " + list}));
  // There is always a file to edit: an empty one when there was none.
  EXPECT_TRUE(fs::is_regular_file(list));
  if (!existed) {
    EXPECT_EQ(fs::file_size(list), 0u);
    fs::remove(list);
  }
}

TEST_F(MainFormTest, AShellWithoutAProgramIsReportedInTheStatusLine) {
  const EntityListLock lock;
  TMainForm& form = createForm();
  // Has to be set before the table below, which copies it as the expected target of the first
  // case.
  TargetFile = dir_.file("book.html");
  const std::string folder = dir_.path().string() + "/";
  const std::string home = std::string(kHomePageAddress) + "/";
  const std::string list = EntityListFilePath();
  const bool listExisted = fs::exists(list);
  const struct {
    const char* name;
    std::function<void()> request;
    std::string target;
  } cases[] = {
      {"the result", [&] { QTest::mousePress(form.lbFilename, Qt::LeftButton); }, TargetFile},
      {"its folder", [&] { QTest::mousePress(form.lbFilename, Qt::LeftButton, Qt::ShiftModifier); },
       folder},
      {"the home page", [&] { QTest::mouseClick(form.homeurl, Qt::LeftButton); }, home},
      {"the entity list", [&] { QTest::mouseClick(form.entlabel, Qt::LeftButton); }, list},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shell_->fails = true;
    c.request();
    const QString message = form.StatusBar->currentMessage();
    const QString expected =
        "No program found to open \"" + QString::fromStdString(c.target) + "\"";
    // Whether the message fits depends on the font and on the length of the temporary path, so the
    // expectation is chosen by measuring. The 12 pixels leave room for margins.
    if (form.StatusBar->fontMetrics().horizontalAdvance(expected) < form.StatusBar->width() - 12) {
      EXPECT_EQ(message.toStdString(), expected.toStdString());
    } else {
      // Too long for the status line: the middle of the path gives way.
      EXPECT_TRUE(message.startsWith("No program found to open \"")) << message.toStdString();
      EXPECT_TRUE(message.contains(QChar(0x2026))) << message.toStdString();
    }
    // The window goes on: no message box, idle, and a request that works brings back the
    // status line as it was.
    EXPECT_TRUE(messages_->errors.empty());
    EXPECT_TRUE(form.idle());
    shell_->fails = false;
    c.request();
    EXPECT_EQ(form.StatusBar->currentMessage(), "");
  }
  // Refused requests are recorded too: four cases, each asked once with a failing shell and once
  // with a working one, make eight.
  EXPECT_EQ(shell_->requests.size(), 2 * std::size(cases));
  if (!listExisted) fs::remove(list);
}

TEST_F(MainFormTest, ALongPathInTheFailureKeepsItsFileName) {
  TMainForm& form = createForm();
  // The 200 letters make the path too wide for the status line, while its start and its file name
  // are short enough to be kept.
  const std::string deep = "/home/somebody/" + std::string(200, 'x') + "/chapters/book.html";
  TargetFile = deep;
  shell_->fails = true;
  QTest::mousePress(form.lbFilename, Qt::LeftButton);
  const QString message = form.StatusBar->currentMessage();
  EXPECT_TRUE(message.startsWith("No program found to open \"/home/")) << message.toStdString();
  EXPECT_TRUE(message.endsWith("/book.html\"")) << message.toStdString();
  EXPECT_TRUE(message.contains(QChar(0x2026))) << message.toStdString();
  EXPECT_LE(form.StatusBar->fontMetrics().horizontalAdvance(message), form.StatusBar->width());
  // A job's next status replaces the failure for good.
  const std::string source = dir_.write("next.txt", "text\r\n");
  shell_->fails = false;
  convertFromWindow(source);
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(form.StatusBar->currentMessage(), "Finished");
  QTest::mousePress(form.lbFilename, Qt::LeftButton);
  // A request that works brings back the status from before the failure. Here that is the job's
  // "Finished", so the old failure text must not return.
  EXPECT_EQ(form.StatusBar->currentMessage(), "Finished");
}

// ---- Stylesheet panel ---------------------------------------------------------------------

TEST_F(MainFormTest, ALongStylesheetPathKeepsItsFileNameInSight) {
  // A folder name of 120 characters is within the usual limit of 255 for one name, yet makes the
  // path too wide for the label.
  fs::create_directories(dir_.path() / std::string(120, 'd') / "themes");
  const std::string css =
      dir_.write(std::string(120, 'd') + "/themes/dark-reading.css", "p { color: gray }\r\n");
  const std::string shortCss = dir_.write("s.css", "p {}\r\n");
  TMainForm& form = createForm();
  // The placeholder: shown whole, no tip.
  EXPECT_EQ(form.lbCSS->shownText(), "No CSS specified");
  EXPECT_TRUE(form.lbCSS->toolTip().isEmpty());

  cssDialog_->choices.push_back({css});
  QTest::mouseClick(form.btSelCSS, Qt::LeftButton);
  const QString shown = form.lbCSS->shownText();
  // text() keeps the full path and shownText() gives the shortened one, so code that needs the
  // file must use text().
  EXPECT_EQ(form.lbCSS->text().toStdString(), css);
  EXPECT_EQ(form.lbCSS->toolTip().toStdString(), css);
  // Only the first four characters are compared, since the width decides how much of the beginning
  // survives.
  EXPECT_TRUE(shown.startsWith(QString::fromStdString(dir_.path().string().substr(0, 4))))
      << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("/themes/dark-reading.css")) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
  EXPECT_LE(form.lbCSS->fontMetrics().horizontalAdvance(shown), form.lbCSS->contentsRect().width());

  // A path that fits is shown whole.
  cssDialog_->choices.push_back({shortCss});
  QTest::mouseClick(form.btSelCSS, Qt::LeftButton);
  // Checked only when the short path fits with 6 pixels to spare, because the temporary folder may
  // itself have a long name.
  if (form.lbCSS->fontMetrics().horizontalAdvance(QString::fromStdString(shortCss)) <
      form.lbCSS->contentsRect().width() - 6) {
    EXPECT_EQ(form.lbCSS->shownText().toStdString(), shortCss);
  }
  EXPECT_EQ(form.lbCSS->toolTip().toStdString(), shortCss);
}

TEST_F(MainFormTest, AStoredStylesheetShowsItsPathAsTheTip) {
  const std::string css = dir_.write("style.css", "p {}\r\n");
  writeSettings("IncludeCSS=1\r\nCSSFile=" + css + "\r\n");
  TMainForm& form = createForm();
  // The tip has to be set at start-up as well, not only after a choice in the dialog.
  EXPECT_EQ(form.lbCSS->toolTip().toStdString(), css);
}

// ---- Context-menu entry -------------------------------------------------------------------

TEST_F(MainFormTest, TheShortcutButtonCreatesThenRemovesTheEntry) {
  TMainForm& form = createForm();
  ASSERT_EQ(form.btRegistry->text(), "Create shell shortcut");
  QTest::mouseClick(form.btRegistry, Qt::LeftButton);
  EXPECT_EQ(shellEntry_->creates, 1);
  EXPECT_TRUE(shellEntry_->present);
  EXPECT_EQ(form.btRegistry->text(), "Remove shell shortcut");
  // The same button now takes the other branch: with the entry present, a click removes it.
  QTest::mouseClick(form.btRegistry, Qt::LeftButton);
  EXPECT_EQ(shellEntry_->removes, 1);
  EXPECT_FALSE(shellEntry_->present);
  EXPECT_EQ(form.btRegistry->text(), "Create shell shortcut");
  EXPECT_TRUE(messages_->errors.empty());
}

TEST_F(MainFormTest, AFailedCreationIsShownAndKeepsTheCaption) {
  TMainForm& form = createForm();
  shellEntry_->createError = "Failed to set data for ''";
  QTest::mouseClick(form.btRegistry, Qt::LeftButton);
  EXPECT_EQ(messages_->errors, (std::vector<std::string>{"Failed to set data for ''"}));
  // The caption follows the entry, not the click, so it still offers to create.
  EXPECT_EQ(form.btRegistry->text(), "Create shell shortcut");
}

}  // namespace
}  // namespace quillpress::testing
