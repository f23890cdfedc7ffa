// The observer of a command-line conversion with no window: the notification icon with the
// progress as its hint, and message boxes for the question and the errors.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/convert.h"
#include "test_support.h"
#include "ui/tray_observer.h"

namespace quillpress {
namespace {

// Records what reaches the notification area.
struct RecordingIcon : NotificationIcon {
  // One list for all three calls, so a test can check their order as well as their text.
  std::vector<std::string> calls;
  void show(const std::string& hint) override { calls.push_back("show " + hint); }
  void setHint(const std::string& hint) override { calls.push_back("hint " + hint); }
  void remove() override { calls.push_back("remove"); }
};

struct RecordingBoxes : MessageBoxes {
  std::vector<std::string> calls;
  // False by default, so a conversion that finds an existing document is declined unless a test
  // sets this first.
  bool answer = false;
  bool askOverwrite(const std::string& question) override {
    calls.push_back("askOverwrite " + question);
    return answer;
  }
  OverwriteAnswer askOverwriteOfMany(const std::string& question) override {
    calls.push_back("askOverwriteOfMany " + question);
    return OverwriteAnswer::kYesToAll;
  }
  void showError(const std::string& message) override { calls.push_back("showError " + message); }
};

TEST(TrayObserver, ShowsTheIconWithTheProgressAsItsHintAndRemovesIt) {
  testing::TempDir dir;
  // ConvertFile takes no path: it reads this global, so it has to be set before each conversion.
  SourceFile = dir.write("three.txt", "one\r\ntwo\r\nthree\r\n");
  RecordingIcon icon;
  RecordingBoxes boxes;
  {
    // The inner block ends the observer's life before the log is read, so a removal left to its
    // destructor would be counted too.
    TrayObserver observer(icon, boxes);
    EXPECT_EQ(ConvertFile(observer), ConversionResult::kFinished);
  }
  EXPECT_EQ(icon.calls, (std::vector<std::string>{"show quillpress", "hint 0%", "hint 33%",
                                                  "hint 66%", "remove"}));
  EXPECT_TRUE(boxes.calls.empty());
}

TEST(TrayObserver, AsksAndTellsThroughMessageBoxes) {
  testing::TempDir dir;
  SourceFile = dir.write("kept.txt", "text\r\n");
  dir.write("kept.html", "old");
  RecordingIcon icon;
  RecordingBoxes boxes;
  TrayObserver observer(icon, boxes);
  // The existing kept.html makes the job ask, and the boxes answer false: the result is kDeclined
  // and the old content stays.
  EXPECT_EQ(ConvertFile(observer), ConversionResult::kDeclined);
  EXPECT_EQ(testing::ReadFile(dir.file("kept.html")), "old");
  // Called directly, because converting a single file asks only the plain question.
  EXPECT_EQ(observer.confirmOverwriteOfMany("q"), OverwriteAnswer::kYesToAll);
  observer.showError("Cannot open file");
  // Fatal on a mismatch, since the lines below index into the list.
  ASSERT_EQ(boxes.calls.size(), 3u);
  // Compared character for character: the full path in quotes, then a CR LF before the second
  // sentence.
  EXPECT_EQ(boxes.calls[0],
            "askOverwrite \"" + dir.file("kept.html") + "\" already exists.\r\nOwerwrite?");
  EXPECT_EQ(boxes.calls[1], "askOverwriteOfMany q");
  EXPECT_EQ(boxes.calls[2], "showError Cannot open file");
}

// Parts loaded on first need, like the Qt module, with everything that reaches them in one log.
struct PartsOnDemand : TrayParts, NotificationIcon, MessageBoxes {
  std::vector<std::string> log;
  bool loaded = false;
  void load() {
    // Only the first call is logged, so a second "load" can never appear, however often the parts
    // are asked for.
    if (!loaded) log.push_back("load");
    loaded = true;
  }
  // Both accessors load first and return this same object, which puts loading, icon calls and
  // boxes into one sequence.
  NotificationIcon& icon() override {
    load();
    return *this;
  }
  MessageBoxes& boxes() override {
    load();
    return *this;
  }
  void show(const std::string& hint) override { log.push_back("show " + hint); }
  void setHint(const std::string& hint) override { log.push_back("hint " + hint); }
  void remove() override { log.push_back("remove"); }
  bool askOverwrite(const std::string&) override {
    log.push_back("askOverwrite");
    return true;
  }
  OverwriteAnswer askOverwriteOfMany(const std::string&) override { return OverwriteAnswer::kNo; }
  void showError(const std::string& message) override { log.push_back("showError " + message); }
};

// A clock that moves only when told, by `step` at each reading or by the test.
struct FakeClock {
  std::chrono::steady_clock::time_point now{};
  std::chrono::milliseconds step{0};
  // The returned reader keeps a pointer to this clock, so the clock must outlive the observer. It
  // adds the step before answering: with a step of one second the first reading is 1 s, the second
  // 2 s.
  TrayObserver::Clock reader() {
    return [this] {
      now += step;
      return now;
    };
  }
};

constexpr std::chrono::milliseconds kDelay{500};

TEST(DelayedTrayObserver, AQuickJobShowsNothingAndLoadsNothing) {
  testing::TempDir dir;
  SourceFile = dir.write("quick.txt", "one\r\ntwo\r\n");
  PartsOnDemand parts;
  FakeClock clock;
  {
    // The step is zero, so all readings are equal and the 500 ms never pass.
    TrayObserver observer(parts, kDelay, clock.reader());
    EXPECT_EQ(ConvertFile(observer), ConversionResult::kFinished);
  }
  EXPECT_TRUE(parts.log.empty());
  // An empty log alone would also fit a job that did nothing, so the output is checked too.
  EXPECT_NE(testing::ReadFile(dir.file("quick.html")).find("<p>one"), std::string::npos);
}

TEST(DelayedTrayObserver, ASlowJobShowsTheIconAsSoonAsItIsDue) {
  testing::TempDir dir;
  SourceFile = dir.write("three.txt", "one\r\ntwo\r\nthree\r\n");
  PartsOnDemand parts;
  FakeClock clock;
  // Each reading of the clock is a second later: the delay has passed when the job asks.
  clock.step = std::chrono::seconds(1);
  {
    TrayObserver observer(parts, kDelay, clock.reader());
    EXPECT_EQ(ConvertFile(observer), ConversionResult::kFinished);
  }
  // Apart from the leading "load", this is the same sequence as without a delay.
  EXPECT_EQ(parts.log, (std::vector<std::string>{"load", "show quillpress", "hint 0%", "hint 33%",
                                                 "hint 66%", "remove"}));
}

TEST(DelayedTrayObserver, TheIconAppearsWithTheHintOfThatMoment) {
  PartsOnDemand parts;
  FakeClock clock;
  TrayObserver observer(parts, kDelay, clock.reader());
  observer.showTrayIcon();
  // True although nothing is on screen yet: it tells that the icon was asked for, not that the
  // delay is over.
  EXPECT_TRUE(observer.trayIconShown());
  observer.setTrayHint("notes.txt 0%");
  // At 499 ms neither a new position nor a new hint may load the parts. One millisecond more makes
  // exactly 500, which already counts as due.
  clock.now += kDelay - std::chrono::milliseconds(1);
  observer.setProgressPosition(1);
  observer.setTrayHint("notes.txt 1%");
  EXPECT_TRUE(parts.log.empty());
  clock.now += std::chrono::milliseconds(1);
  observer.setProgressPosition(2);
  // The position call alone brings the icon. It starts with the latest hint held back, not with
  // "quillpress", and the earlier hints are not replayed.
  EXPECT_EQ(parts.log, (std::vector<std::string>{"load", "show notes.txt 1%"}));
  observer.setTrayHint("notes.txt 2%");
  EXPECT_EQ(parts.log.back(), "hint notes.txt 2%");
}

// Stop in the icon's menu or its window: the job is asked often, the icon let take the click now
// and then, and the run stops without a document.
TEST(TrayObserver, StopFromTheIconEndsTheJobWithoutADocument) {
  struct StoppingParts : TrayParts, RecordingIcon {
    RecordingBoxes boxes_;
    int polls = 0;
    NotificationIcon& icon() override { return *this; }
    MessageBoxes& boxes() override { return boxes_; }
    bool stopAsked() override { return ++polls >= 2; }
  };
  testing::TempDir dir;
  std::string text;
  for (int i = 0; i < 100'000; ++i)
    text += "line\r\n";
  SourceFile = dir.write("long.txt", text);
  dir.write("long.html", "old");
  StoppingParts parts;
  parts.boxes_.answer = true;
  FakeClock clock;
  clock.step = std::chrono::milliseconds(10);
  TrayObserver observer(parts, std::chrono::milliseconds(0), clock.reader());
  EXPECT_TRUE(observer.mayRequestStop());
  EXPECT_EQ(ConvertFile(observer), ConversionResult::kStopped);
  EXPECT_TRUE(observer.stopped());
  EXPECT_EQ(parts.polls, 2);
  EXPECT_TRUE(testing::ReadFile(dir.file("long.html")) == "old");
  EXPECT_EQ(testing::ListDir(dir.path()), (std::vector<std::string>{"long.html", "long.txt"}));
}

// The hint names the file, also when it is the only one of its run.
TEST(TrayObserver, TheHintNamesTheFile) {
  RecordingIcon icon;
  RecordingBoxes boxes;
  TrayObserver observer(icon, boxes);
  observer.setFileName("notes.txt");
  observer.showTrayIcon();
  observer.setTrayHint("0%");
  observer.setTrayHint("notes.txt 1%");
  EXPECT_EQ(icon.calls, (std::vector<std::string>{"show quillpress", "hint notes.txt 0%",
                                                  "hint notes.txt 1%"}));
}

// A box needs the toolkit anyway: the icon the job asked for comes first, as without the delay.
TEST(DelayedTrayObserver, AMessageBoxBringsTheIconAlong) {
  PartsOnDemand parts;
  FakeClock clock;
  {
    // The clock stands still, so nothing below comes from the delay running out. No call takes the
    // icon away either: the final "remove" comes from the destructor.
    TrayObserver observer(parts, kDelay, clock.reader());
    // No icon has been asked for yet, so this loads the parts without showing one.
    observer.showError("Cannot open file");
    observer.showTrayIcon();
    EXPECT_TRUE(observer.confirmOverwrite("q"));
    observer.setTrayHint("50%");
  }
  EXPECT_EQ(parts.log,
            (std::vector<std::string>{"load", "showError Cannot open file", "show quillpress",
                                      "askOverwrite", "hint 50%", "remove"}));
}

// A notice goes to stderr, and names a file: a control character in the name is shown escaped, so
// that it cannot drive the terminal.
TEST(TrayObserver, ANoticeShowsControlCharactersEscaped) {
  RecordingIcon icon;
  RecordingBoxes boxes;
  TrayObserver observer(icon, boxes);
  ::testing::internal::CaptureStderr();
  observer.showNotice("No stylesheet included: \"/d/\x1b[2Ja.css\" is not a file");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "quillpress: No stylesheet included: \"/d/\\x1b[2Ja.css\" is not a file\n");
  EXPECT_TRUE(boxes.calls.empty());
}

}  // namespace
}  // namespace quillpress
