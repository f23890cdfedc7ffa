// The observer that carries a worker's requests to the window: order, blocking questions,
// coalesced progress, and closing while the worker waits.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "ui/qt/qt_ui_thread.h"
#include "ui/window_observer.h"
#include "ui_test_support.h"

namespace quillpress {
namespace {

using testing::WaitFor;

// Records the calls that reach the window, and on which thread.
class RecordingView : public JobView {
 public:
  std::vector<std::string> calls;
  bool answer = true;
  bool allOnUiThread = true;
  // A plain bool is enough, because the tests read it on the thread that runs the view's calls.
  bool ended = false;

  void showBusyCursor(bool busy) override { record(busy ? "busy" : "hand"); }
  void showStatus(const std::string& text) override { record("status " + text); }
  void showProgressMax(std::size_t max) override { record("max " + std::to_string(max)); }
  void showProgressPosition(std::size_t position) override {
    record("position " + std::to_string(position));
  }
  void showResultName(const std::string& name) override { record("name " + name); }
  void jobEnded() override {
    record("idle");
    ended = true;
  }
  bool askOverwrite(const std::string& question) override {
    record("ask " + question);
    if (onAsk) onAsk();
    return answer;
  }
  OverwriteAnswer askOverwriteOfMany(const std::string& question) override {
    record("ask many " + question);
    return OverwriteAnswer::kYesToAll;
  }
  std::function<void()> onAsk;  // runs while the question is being answered
  void showJobError(const std::string& message) override { record("error " + message); }
  void showJobNotice(const std::string& message) override { record("notice " + message); }

 private:
  // Takes no lock, relying on the calls arriving on one thread. A call from another thread turns
  // allOnUiThread false for good.
  void record(const std::string& call) {
    allOnUiThread = allOnUiThread && std::this_thread::get_id() == uiThread_;
    calls.push_back(call);
  }
  // Taken when the view is constructed, so the view must be created on the thread that serves as
  // the user-interface thread.
  std::thread::id uiThread_ = std::this_thread::get_id();
};

class WindowObserverTest : public ::testing::Test {
 protected:
  QtUiThread ui_;
  RecordingView view_;
  // A clock a second later at each reading: no position waits for the one before to be old.
  std::chrono::steady_clock::time_point now_{};
  WindowObserver observer_{ui_, view_, [this] { return now_ += std::chrono::seconds(1); }};
};

TEST_F(WindowObserverTest, CarriesOutTheWorkersRequestsOnTheUiThreadInOrder) {
  // With 1000 steps for a maximum of 3, each position is a visible change, so none of the three is
  // merged away.
  observer_.prepareJob(1000);
  bool answered = false;
  OverwriteAnswer answeredForMany = OverwriteAnswer::kNo;
  std::thread worker([&] {
    observer_.setBusyCursor();
    observer_.setStatus("Loading file...");
    observer_.setResultName("a.html");
    answered = observer_.confirmOverwrite("replace?");
    answeredForMany = observer_.confirmOverwriteOfMany("replace one of many?");
    observer_.setProgressMax(3);
    for (std::size_t i = 0; i < 3; ++i)
      observer_.setProgressPosition(i);
    observer_.showError("broken");
    observer_.setHandCursor();
    observer_.setIdle();
  });
  // Waiting processes the queued events on this thread. Joining first would block for good,
  // because the worker waits for answers that only this thread can give.
  ASSERT_TRUE(WaitFor([&] { return view_.ended; }));
  // The join also makes the worker's plain variables ready to be read here.
  worker.join();
  EXPECT_TRUE(answered);
  EXPECT_EQ(answeredForMany, OverwriteAnswer::kYesToAll);
  EXPECT_TRUE(view_.allOnUiThread);
  EXPECT_EQ(view_.calls, (std::vector<std::string>{"busy", "status Loading file...", "name a.html",
                                                   "ask replace?", "ask many replace one of many?",
                                                   "max 3", "position 0", "position 1",
                                                   "position 2", "error broken", "hand", "idle"}));
}

TEST_F(WindowObserverTest, TheWorkerWaitsForTheAnswer) {
  view_.answer = false;
  std::atomic<bool> returned{false};
  bool answer = true;
  // While the window answers, the worker has not gone on.
  bool returnedWhileAsked = true;
  view_.onAsk = [&] { returnedWhileAsked = returned.load(); };
  std::thread worker([&] {
    answer = observer_.confirmOverwrite("q");
    // Set after the answer is stored, so seeing it true means confirmOverwrite() has returned.
    returned = true;
  });
  ASSERT_TRUE(WaitFor([&] { return returned.load(); }));
  worker.join();
  EXPECT_FALSE(returnedWhileAsked);
  EXPECT_FALSE(answer);
}

TEST_F(WindowObserverTest, PassesOnOnlyPositionsTheBarShowsDifferently) {
  observer_.prepareJob(100);
  constexpr std::size_t kLines = 1'000'000;
  std::thread worker([&] {
    observer_.setProgressMax(kLines);
    for (std::size_t i = 0; i < kLines; ++i)
      observer_.setProgressPosition(i);
    observer_.setIdle();
  });
  ASSERT_TRUE(WaitFor([&] { return view_.ended; }));
  worker.join();
  // "max", one position per step of the bar, "idle".
  ASSERT_EQ(view_.calls.size(), 1u + 100u + 1u);
  EXPECT_EQ(view_.calls[1], "position 0");
  EXPECT_EQ(view_.calls[2], "position 10000");
  EXPECT_EQ(view_.calls[100], "position 990000");
}

// Positions that come quicker than the bar is worth repainting for wait: one per interval.
TEST_F(WindowObserverTest, PassesOnAtMostOnePositionPerInterval) {
  std::chrono::steady_clock::time_point now{};
  WindowObserver observer(ui_, view_, [&] { return now; });
  observer.prepareJob(100);
  std::thread worker([&] {
    observer.setProgressMax(100);
    for (std::size_t i = 0; i < 100; ++i) {
      observer.setProgressPosition(i);
      // Ten steps of the bar per interval.
      now += WindowObserver::kPositionInterval / 10;
    }
    observer.setIdle();
  });
  ASSERT_TRUE(WaitFor([&] { return view_.ended; }));
  worker.join();
  // "max", the positions 0, 10, ... 90, "idle".
  ASSERT_EQ(view_.calls.size(), 1u + 10u + 1u) << view_.calls.size();
  EXPECT_EQ(view_.calls[1], "position 0");
  EXPECT_EQ(view_.calls[2], "position 10");
  EXPECT_EQ(view_.calls[10], "position 90");
}

TEST_F(WindowObserverTest, ClosingReleasesAWaitingWorkerAndDropsWhatIsQueued) {
  observer_.setWindowVisible(true);
  EXPECT_TRUE(observer_.windowVisible());
  EXPECT_FALSE(observer_.trayIconShown());
  std::atomic<bool> returned{false};
  bool answer = true;
  std::thread worker([&] {
    observer_.setStatus("Converting...");
    answer = observer_.confirmOverwrite("q");
    observer_.showError("not shown");
    returned = true;
  });
  // The pause gives the worker time to reach its question before closing begins. The loop also
  // ends if the worker returns early, so it cannot run on after the worker is done.
  while (!observer_.stopRequested() && !returned) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The user-interface thread does not process events: it closes and joins at once.
    observer_.beginClosing();
  }
  // No events are processed before this, so the join returns only because closing released the
  // waiting question. Such a question counts as answered with no.
  worker.join();
  EXPECT_TRUE(returned.load());
  EXPECT_FALSE(answer);
  EXPECT_TRUE(observer_.stopRequested());
  // Gives anything still queued its chance to arrive: the status, the question and the error must
  // all have been dropped.
  QCoreApplication::processEvents();
  EXPECT_TRUE(view_.calls.empty());
}

}  // namespace
}  // namespace quillpress
