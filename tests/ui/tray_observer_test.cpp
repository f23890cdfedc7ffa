// The observer of a command-line conversion with no window: the notification icon with the
// progress as its hint, and message boxes for the question and the errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/convert.h"
#include "test_support.h"
#include "ui/tray_observer.h"

namespace quillpress {
namespace {

// Records what reaches the notification area.
struct RecordingIcon : NotificationIcon {
  std::vector<std::string> calls;
  void show(const std::string& hint) override { calls.push_back("show " + hint); }
  void setHint(const std::string& hint) override { calls.push_back("hint " + hint); }
  void remove() override { calls.push_back("remove"); }
};

struct RecordingBoxes : MessageBoxes {
  std::vector<std::string> calls;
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
  SourceFile = dir.write("three.txt", "one\r\ntwo\r\nthree\r\n");
  RecordingIcon icon;
  RecordingBoxes boxes;
  {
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
  EXPECT_EQ(ConvertFile(observer), ConversionResult::kDeclined);
  EXPECT_EQ(testing::ReadFile(dir.file("kept.html")), "old");
  EXPECT_EQ(observer.confirmOverwriteOfMany("q"), OverwriteAnswer::kYesToAll);
  observer.showError("Cannot open file");
  ASSERT_EQ(boxes.calls.size(), 3u);
  EXPECT_EQ(boxes.calls[0],
            "askOverwrite \"" + dir.file("kept.html") + "\" already exists.\r\nOwerwrite?");
  EXPECT_EQ(boxes.calls[1], "askOverwriteOfMany q");
  EXPECT_EQ(boxes.calls[2], "showError Cannot open file");
}

}  // namespace
}  // namespace quillpress
