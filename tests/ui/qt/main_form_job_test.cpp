// Conversions started from the window: the worker thread, the observer on the window, the
// overwrite question, errors, and closing the window while a job runs.
#include <QLabel>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QUrl>
#include <array>
#include <deque>
#include <filesystem>

#include "engine/convert.h"
#include "ui/qt/flat_image_button.h"
#include "ui/qt/link_label.h"
#include "ui/qt/progress_bar.h"
#include "ui_test_support.h"

namespace quillpress::testing {
namespace {

namespace fs = std::filesystem;

// A file of `lines` short lines, written without holding it all in memory twice.
std::string WriteManyLines(const TempDir& dir, const std::string& name, std::size_t lines) {
  std::string text;
  text.reserve(lines * 8);
  for (std::size_t i = 0; i < lines; ++i)
    text += "line *x*\r\n";
  return dir.write(name, text);
}

TEST_F(MainFormTest, ConvertsAChosenFileOnAWorkerThread) {
  const std::string source = dir_.write("story.txt", "Hello *world*\r\n\r\nA & B\r\n");
  TMainForm& form = createForm();
  convertFromWindow(source);
  // Busy at once: the job runs on its own thread and ends with setIdle.
  EXPECT_FALSE(form.idle());
  ASSERT_TRUE(waitUntilIdle());

  const std::string target = dir_.file("story.html");
  EXPECT_EQ(TargetFile, target);
  EXPECT_EQ(form.StatusBar->currentMessage(), "Finished");
  EXPECT_EQ(form.lbFilename->text(), "story.html");
  EXPECT_TRUE(form.lbFilename->isVisibleTo(&form));
  EXPECT_EQ(form.lbFilename->cursor().shape(), Qt::PointingHandCursor);
  // A screen reader reads what the status line shows.
  EXPECT_EQ(AccessibleName(form.StatusBar), "Finished");
  // Full beside "Finished".
  EXPECT_EQ(form.ProgressBar->maximum(), 3);
  EXPECT_EQ(form.ProgressBar->value(), 3);
  const std::string document = ReadFile(target);
  EXPECT_NE(document.find("<title>story</title>\r\n"), std::string::npos);
  EXPECT_NE(document.find("<p>Hello <strong>world</strong></p>\r\n<p>A &#038; B</p>\r\n"),
            std::string::npos)
      << document;
  EXPECT_TRUE(messages_->questions.empty());
  EXPECT_TRUE(messages_->errors.empty());

  // Idle again: the result label opens the new document.
  QTest::mousePress(form.lbFilename, Qt::LeftButton);
  EXPECT_EQ(shell_->requests, (std::vector<std::string>{"open " + target}));
}

TEST_F(MainFormTest, AFinishedJobFillsTheBar) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"one line", "only line\r\n"},
      {"no line at all", ""},
      {"empty lines only", "\r\n\r\n"},
      {"many lines", std::string(500, 'w') + "\r\n" + "two\r\nthree\r\n"},
  };
  TMainForm& form = createForm();
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    convertFromWindow(dir_.write("in" + std::to_string(++n) + ".txt", c.text));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(form.StatusBar->currentMessage(), "Finished");
    EXPECT_GT(form.ProgressBar->maximum(), 0);
    EXPECT_EQ(form.ProgressBar->value(), form.ProgressBar->maximum());
  }
}

TEST_F(MainFormTest, ADeclinedOrFailedJobLeavesTheBarAsItWas) {
  const std::string three = dir_.write("three.txt", "a\r\nb\r\nc\r\n");
  dir_.write("kept.html", "old");
  const std::string kept = dir_.write("kept.txt", "new\r\n");
  // A folder with a text file's name cannot be read.
  const std::string unreadable = dir_.file("folder.txt");
  fs::create_directory(unreadable);
  TMainForm& form = createForm();
  // A job that the window stops half-way: 3 lines, progress at the second.
  form.ProgressBar->setRange(0, 3);
  form.ProgressBar->setValue(1);

  messages_->answerYes = false;
  convertFromWindow(kept);
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(messages_->questions.size(), 1u);
  EXPECT_EQ(form.ProgressBar->maximum(), 3);
  EXPECT_EQ(form.ProgressBar->value(), 1);

  convertFromWindow(unreadable);
  ASSERT_TRUE(waitUntilIdle());
  ASSERT_EQ(messages_->errors.size(), 1u);
  EXPECT_NE(form.StatusBar->currentMessage(), "Finished");
  EXPECT_LT(form.ProgressBar->value(), form.ProgressBar->maximum());

  // The next job that finishes fills it.
  convertFromWindow(three);
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(form.ProgressBar->value(), 3);
}

TEST_F(MainFormTest, CancellingTheOpenDialogStartsNothing) {
  TMainForm& form = createForm();
  QTest::mouseClick(form.btOpen, Qt::LeftButton);
  EXPECT_EQ(openDialog_->runs, 1);
  EXPECT_TRUE(form.idle());
  EXPECT_TRUE(SourceFile.empty());
}

TEST_F(MainFormTest, ADeclinedOverwriteKeepsTheDocumentAndLeavesTheWindowIdle) {
  const std::string source = dir_.write("notes.txt", "new text\r\n");
  const std::string target = dir_.write("notes.html", "old document");
  TMainForm& form = createForm();
  messages_->answerYes = false;
  // While the question is open the window is busy: the result label and the stylesheet button
  // do nothing.
  bool busyWhileAsked = false;
  Qt::CursorShape cursorWhileAsked = Qt::ArrowCursor;
  messages_->onQuestion = [&] {
    busyWhileAsked = !form.idle();
    cursorWhileAsked = form.lbFilename->cursor().shape();
    QTest::mousePress(form.lbFilename, Qt::LeftButton, Qt::ShiftModifier);
    QTest::mouseClick(form.btSelCSS, Qt::LeftButton);
  };
  convertFromWindow(source);
  ASSERT_TRUE(waitUntilIdle());

  EXPECT_TRUE(busyWhileAsked);
  EXPECT_EQ(cursorWhileAsked, Qt::WaitCursor);
  EXPECT_TRUE(shell_->requests.empty());
  EXPECT_EQ(cssDialog_->runs, 0);
  EXPECT_EQ(messages_->questions,
            (std::vector<std::string>{"\"" + target + "\" already exists.\r\nOwerwrite?"}));
  EXPECT_EQ(ReadFile(target), "old document");
  EXPECT_EQ(form.StatusBar->currentMessage(), "");
  EXPECT_EQ(form.lbFilename->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(messages_->errors.empty());
  // TargetFile names the document that was kept; the label opens it.
  QTest::mousePress(form.lbFilename, Qt::LeftButton);
  EXPECT_EQ(shell_->requests, (std::vector<std::string>{"open " + target}));
}

TEST_F(MainFormTest, AnErrorIsShownWhileTheJobWaitsForIt) {
  // A folder with a text file's name cannot be read.
  const std::string source = dir_.file("folder.txt");
  fs::create_directory(source);
  TMainForm& form = createForm();
  bool busyWhileShown = false;
  messages_->onError = [&] { busyWhileShown = !form.idle(); };
  convertFromWindow(source);
  ASSERT_TRUE(waitUntilIdle());

  ASSERT_EQ(messages_->errors.size(), 1u);
  EXPECT_EQ(messages_->errors[0].rfind("Cannot open file \"" + source + "\". ", 0), 0u)
      << messages_->errors[0];
  EXPECT_TRUE(busyWhileShown);
  // The status line says what failed, and the label names no document that was never written.
  EXPECT_TRUE(form.StatusBar->currentMessage().startsWith("Cannot open file \""))
      << form.StatusBar->currentMessage().toStdString();
  EXPECT_EQ(form.lbFilename->text(), "");
  // A screen reader reads the same, with the whole path; and no link to nothing is left for it
  // or for the pointer.
  EXPECT_TRUE(AccessibleName(form.StatusBar)
                  .startsWith(QString::fromStdString("Cannot open file \"" + source)))
      << AccessibleName(form.StatusBar).toStdString();
  EXPECT_FALSE(form.lbFilename->isVisibleTo(&form));
  EXPECT_FALSE(fs::exists(dir_.file("folder.html")));

  // The window goes on: the next conversion works.
  const std::string good = dir_.write("good.txt", "fine\r\n");
  convertFromWindow(good);
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(form.StatusBar->currentMessage(), "Finished");
  EXPECT_TRUE(fs::exists(dir_.file("good.html")));
}

// As a drag does it: the window is entered, then the files are dropped on it.
void DropFiles(QWidget& form, const std::vector<std::string>& paths) {
  QList<QUrl> urls;
  for (const std::string& path : paths)
    urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
  QMimeData data;
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(240, 120), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&form, &enter);
  QDropEvent drop(QPointF(240, 120), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&form, &drop);
}

TEST_F(MainFormTest, ADroppedFileIsConvertedUnlessTheWindowIsBusy) {
  const std::string first = dir_.write("first.txt", "one\r\n");
  const std::string second = dir_.write("second.txt", "two\r\n");
  dir_.write("first.html", "old");
  TMainForm& form = createForm();

  // The second drop arrives while the first job asks about its existing document: it is refused
  // with a word in the status line.
  QString statusAfterBusyDrop;
  messages_->onQuestion = [&] {
    DropFiles(form, {second});
    statusAfterBusyDrop = form.StatusBar->currentMessage();
  };
  DropFiles(form, {first});
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(statusAfterBusyDrop, QString::fromLatin1(kBusyDropStatus));
  // The whole word fits the small window's status line.
  EXPECT_LT(form.StatusBar->fontMetrics().horizontalAdvance(statusAfterBusyDrop),
            form.StatusBar->width() - 12);
  EXPECT_EQ(form.StatusBar->currentMessage(), "Finished");
  EXPECT_TRUE(fs::exists(dir_.file("first.html")));
  EXPECT_FALSE(fs::exists(dir_.file("second.html")));

  messages_->onQuestion = nullptr;
  DropFiles(form, {second});
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_TRUE(fs::exists(dir_.file("second.html")));
}

// Counts how often a widget is enabled or disabled.
class EnabledChanges : public QObject {
 public:
  explicit EnabledChanges(QWidget& widget) { widget.installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange) ++count;
    return false;
  }
};

// Several files chosen in the open dialog or dropped at once: one job after another, in order,
// with the open button disabled until the last has ended; an answer for all holds for the rest
// of the queue.
TEST_F(MainFormTest, SeveralChosenOrDroppedFilesAreConvertedOneAfterAnother) {
  struct Case {
    bool dropped;
    std::deque<OverwriteAnswer> answers;
    std::size_t questions;
    std::array<bool, 3> replaced;
  };
  const Case cases[] = {
      {false,
       {OverwriteAnswer::kYes, OverwriteAnswer::kNo, OverwriteAnswer::kYes},
       3,
       {true, false, true}},
      {true, {OverwriteAnswer::kYesToAll}, 1, {true, true, true}},
      {true, {OverwriteAnswer::kNoToAll}, 1, {false, false, false}},
  };
  std::vector<std::string> sources;
  for (const char* name : {"q1.txt", "q2.txt", "q3.txt"})
    sources.push_back(dir_.write(name, std::string("text of ") + name + "\r\n"));
  TMainForm& form = createForm();
  for (const Case& c : cases) {
    for (const char* name : {"q1.html", "q2.html", "q3.html"})
      dir_.write(name, "old");
    messages_->questions.clear();
    messages_->manyAnswers = c.answers;
    EnabledChanges changes(*form.btOpen);
    if (c.dropped) {
      DropFiles(form, sources);
    } else {
      openDialog_->choices.push_back(sources);
      QTest::mouseClick(form.btOpen, Qt::LeftButton);
    }
    ASSERT_TRUE(waitUntilIdle());
    // Disabled once, enabled once.
    EXPECT_EQ(changes.count, 2);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < c.questions; ++i)
      expected.push_back("\"" + dir_.file("q" + std::to_string(i + 1) + ".html") +
                         "\" already exists.\r\nOwerwrite?");
    EXPECT_EQ(messages_->questions, expected);
    for (std::size_t i = 0; i < 3; ++i) {
      const std::string name = "q" + std::to_string(i + 1);
      const std::string document = ReadFile(dir_.file(name + ".html"));
      EXPECT_EQ(document.find("<p>text of " + name + ".txt</p>") != std::string::npos,
                c.replaced[i])
          << name << ": " << document;
    }
    // The result label names the last document written.
    if (c.replaced[2]) {
      EXPECT_EQ(form.lbFilename->text(), "q3.html");
    }
  }
}

// What a folder holds besides the settings file (which the open dialog's folder is saved to) and
// its lock.
std::vector<std::string> DocumentsAndTexts(const TempDir& dir) {
  std::vector<std::string> names;
  for (const std::string& name : ListDir(dir.path())) {
    if (name.rfind("quillpress.ini", 0) != 0) names.push_back(name);
  }
  return names;
}

TEST_F(MainFormTest, ClosingDuringAQueueStopsItAndConvertsNoFurtherFile) {
  const std::string big = WriteManyLines(dir_, "big.txt", 3'000'000);
  const std::string small = dir_.write("small.txt", "text\r\n");
  TMainForm& form = createForm();
  openDialog_->choices.push_back({big, small});
  QTest::mouseClick(form.btOpen, Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return form.StatusBar->currentMessage() == "Converting..."; }));
  form.close();
  // Let anything still queued for the window run: no further job may start.
  for (int i = 0; i < 5; ++i)
    QCoreApplication::processEvents();
  EXPECT_EQ(DocumentsAndTexts(dir_), (std::vector<std::string>{"big.txt", "small.txt"}));
  EXPECT_TRUE(messages_->errors.empty());
}

TEST_F(MainFormTest, ClosingDuringAJobStopsItWithoutADocument) {
  const std::string source = WriteManyLines(dir_, "big.txt", 3'000'000);
  TMainForm& form = createForm();
  convertFromWindow(source);
  ASSERT_TRUE(WaitFor([&] { return form.StatusBar->currentMessage() == "Converting..."; }));
  form.close();

  // The worker has been joined: nothing runs on, nothing was written, nothing is shown.
  EXPECT_FALSE(fs::exists(dir_.file("big.html")));
  EXPECT_EQ(DocumentsAndTexts(dir_), (std::vector<std::string>{"big.txt"}));
  EXPECT_TRUE(messages_->errors.empty());
  QCoreApplication::processEvents();
  EXPECT_NE(form.StatusBar->currentMessage(), "Finished");
}

TEST_F(MainFormTest, ClosingWhileTheJobWaitsForAnAnswerDoesNotHang) {
  const std::string source = dir_.write("asked.txt", "text\r\n");
  const std::string target = dir_.write("asked.html", "old");
  TMainForm& form = createForm();
  // The window closes while the question is still open, as the end of a session would do.
  messages_->onQuestion = [&] { form.close(); };
  convertFromWindow(source);
  ASSERT_TRUE(WaitFor([&] { return !form.isVisible(); }));
  // The question counted as No.
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(messages_->questions.size(), 1u);
}

TEST_F(MainFormTest, ClosingWhileAnErrorIsShownDoesNotHang) {
  const std::string source = dir_.file("folder.txt");
  fs::create_directory(source);
  TMainForm& form = createForm();
  messages_->onError = [&] { form.close(); };
  convertFromWindow(source);
  ASSERT_TRUE(WaitFor([&] { return !form.isVisible(); }));
  EXPECT_EQ(messages_->errors.size(), 1u);
}

}  // namespace
}  // namespace quillpress::testing
