/*
 * Checks how ConvertFiles carries one run through a list of paths: what it does with paths that
 * are no files, how far an overwrite answer reaches, and when the run ends. The tests write
 * sources, and at times older documents, into a temporary folder, then compare the counts in
 * BatchOutcome with what is on disk. Two recorders show the order of events: the listener for the
 * run, the observer for questions and progress. GoogleTest builds a new fixture for every test, so
 * folder and recordings start empty, but they pile up over several runs within one test.
 */
#include "engine/batch.h"

#include <gtest/gtest.h>

#include "engine/convert.h"
#include "recording_observer.h"
#include "test_support.h"

namespace quillpress {
namespace {

using testing::ReadFile;
using testing::RecordingObserver;
using Calls = std::vector<std::string>;

// Flattens both callbacks into one list of strings, so that a single comparison checks their
// arguments and the order between begun and rejected files.
class RecordingListener : public BatchListener {
 public:
  Calls calls;
  void beginFile(std::size_t number, std::size_t count, const std::string& path) override {
    calls.push_back("begin " + std::to_string(number) + "/" + std::to_string(count) + " " + path);
  }
  void rejectFile(const std::string& path, const std::string& problem) override {
    calls.push_back("reject " + path + ": " + problem);
  }
};

// Runs of several files with the program's default options; the run's observer has no window, so
// it shows the tray icon and gets the hints.
class ConvertFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { observer_.window = false; }

  // Builds the text that a recorded question must equal character for character, path included.
  std::string question(const std::string& document) const {
    return "\"" + dir_.file(document) + "\" already exists.\r\nOwerwrite?";
  }

  testing::TempDir dir_;
  RecordingObserver observer_;
  RecordingListener listener_;
};

TEST_F(ConvertFilesTest, ConvertsEachExistingFileInOrderAndSkipsTheRest) {
  const std::string a = dir_.write("a.txt", "first");
  const std::string b = dir_.write("b.txt", "second");
  std::filesystem::create_directory(dir_.path() / "folder");
  const std::string missing = dir_.file("missing.txt");
  const std::string folder = dir_.file("folder");

  const BatchOutcome outcome = ConvertFiles({a, missing, folder, b}, observer_, listener_);

  EXPECT_EQ(outcome.written, 2u);
  EXPECT_EQ(outcome.rejected, 2u);
  EXPECT_EQ(outcome.failed + outcome.kept + outcome.stopped, 0u);
  // Numbers are places in the list as given, not among the files converted: the rejected paths
  // take places 2 and 3 without a begin, so b is 4 of 4.
  EXPECT_EQ(listener_.calls,
            (Calls{"begin 1/4 " + a, "reject " + missing + ": no such file",
                   "reject " + folder + ": not a regular file", "begin 4/4 " + b}));
  EXPECT_NE(ReadFile(dir_.file("a.html")).find("<p>first</p>"), std::string::npos);
  EXPECT_NE(ReadFile(dir_.file("b.html")).find("<p>second</p>"), std::string::npos);
  // TargetFile outlives the call and holds the path of the last document, here that of b.
  EXPECT_EQ(TargetFile, dir_.file("b.html"));
  // One tray icon, whose hint names the file.
  EXPECT_EQ(observer_.callsStartingWith("setTrayHint"),
            (Calls{"setTrayHint a.txt 0%", "setTrayHint b.txt 0%"}));
}

TEST_F(ConvertFilesTest, AnAnswerForAllHoldsForEveryLaterFile) {
  struct Case {
    OverwriteAnswer first;
    bool replaced;
  };
  for (const Case c :
       {Case{OverwriteAnswer::kYesToAll, true}, Case{OverwriteAnswer::kNoToAll, false}}) {
    // A new observer for each case keeps the first case's question out of the second's recording.
    // The files are written again below because yes to all has replaced the old documents.
    RecordingObserver observer;
    std::vector<std::string> sources;
    for (const char* name : {"x1", "x2", "x3"}) {
      sources.push_back(dir_.write(std::string(name) + ".txt", "new"));
      dir_.write(std::string(name) + ".html", "old");
    }
    observer.manyAnswers = {c.first};
    const BatchOutcome outcome = ConvertFiles(sources, observer, listener_);
    // Asked once; the answer decides for all three.
    EXPECT_EQ(observer.callsStartingWith("confirmOverwrite"),
              (Calls{"confirmOverwriteOfMany " + question("x1.html")}));
    EXPECT_EQ(outcome.written, c.replaced ? 3u : 0u);
    EXPECT_EQ(outcome.kept, c.replaced ? 0u : 3u);
    for (const char* name : {"x1.html", "x2.html", "x3.html"})
      EXPECT_EQ(ReadFile(dir_.file(name)) != "old", c.replaced) << name;
  }
}

TEST_F(ConvertFilesTest, YesAndNoAnswerForOneFileOnly) {
  const std::string a = dir_.write("a.txt", "new");
  const std::string b = dir_.write("b.txt", "new");
  dir_.write("a.html", "old");
  dir_.write("b.html", "old");
  // Answers are taken in the order of the questions: no keeps a.html, yes replaces b.html.
  observer_.manyAnswers = {OverwriteAnswer::kNo, OverwriteAnswer::kYes};
  const BatchOutcome outcome = ConvertFiles({a, b}, observer_, listener_);
  EXPECT_EQ(observer_.callsStartingWith("confirmOverwrite"),
            (Calls{"confirmOverwriteOfMany " + question("a.html"),
                   "confirmOverwriteOfMany " + question("b.html")}));
  EXPECT_EQ(outcome.kept, 1u);
  EXPECT_EQ(outcome.written, 1u);
  EXPECT_EQ(ReadFile(dir_.file("a.html")), "old");
  EXPECT_NE(ReadFile(dir_.file("b.html")), "old");
}

TEST_F(ConvertFilesTest, OneFileIsConvertedAsItIsAlone) {
  const std::string a = dir_.write("a.txt", "new");
  dir_.write("a.html", "old");
  // A list of one takes its answer from here and not from manyAnswers, as the recorded
  // confirmOverwrite shows.
  observer_.answerYes = true;
  const BatchOutcome outcome = ConvertFiles({a}, observer_, listener_);
  EXPECT_EQ(outcome.written, 1u);
  // The plain question, and the hint without the name.
  EXPECT_EQ(observer_.callsStartingWith("confirmOverwrite"),
            (Calls{"confirmOverwrite " + question("a.html")}));
  EXPECT_EQ(observer_.callsStartingWith("setTrayHint"), (Calls{"setTrayHint 0%"}));
}

// Whether anybody sees the progress is the run's observer's to say, for every file of the run:
// where nobody does, no file's lines are counted, and no range or hint is given.
TEST_F(ConvertFilesTest, TheRunsObserverTellsWhetherTheProgressIsSeen) {
  const std::string a = dir_.write("a.txt", "first");
  const std::string b = dir_.write("b.txt", "second");
  // The window stays hidden from SetUp, which would otherwise bring hints, so their absence comes
  // from this flag alone.
  observer_.watched = false;
  const BatchOutcome outcome = ConvertFiles({a, b}, observer_, listener_);
  EXPECT_EQ(outcome.written, 2u);
  EXPECT_EQ(observer_.callsStartingWith("setProgressMax"), Calls{});
  EXPECT_EQ(observer_.callsStartingWith("setTrayHint"), Calls{});
  EXPECT_NE(ReadFile(dir_.file("b.html")).find("<p>second</p>"), std::string::npos);
}

TEST_F(ConvertFilesTest, AFailureDoesNotEndTheRunButAStopDoes) {
  const std::string a = dir_.write("a.txt", "text");
  const std::string b = dir_.write("b.txt", "text");
  // A folder in the place of a.html means that document cannot be created, so a fails while b is
  // still written.
  std::filesystem::create_directory(dir_.path() / "a.html");
  BatchOutcome outcome = ConvertFiles({a, b}, observer_, listener_);
  EXPECT_EQ(outcome.failed, 1u);
  EXPECT_EQ(outcome.written, 1u);

  // The first run left this document; without removing it, the last check could not tell that the
  // stopped run wrote nothing.
  std::filesystem::remove(dir_.path() / "b.html");
  RecordingObserver stopping;
  stopping.stopAfterPolls = 0;
  // With b first, the stop comes before a is reached. Going on to a would meet the folder again
  // and count as failed; stopped is 1, so files after the stop are not counted.
  outcome = ConvertFiles({b, a}, stopping, listener_);
  EXPECT_EQ(outcome.stopped, 1u);
  EXPECT_EQ(outcome.failed + outcome.written, 0u);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "b.html"));
}

}  // namespace
}  // namespace quillpress
