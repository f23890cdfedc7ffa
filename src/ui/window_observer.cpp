/*
 * Carries a job's calls from its worker thread to the view. Updates are queued and the worker goes
 * on; a question or an error makes it wait on answered_ for a reply that the queued call fills in.
 * beginClosing() sets the flag both kinds of call look at and wakes the waiter. prepareJob() must
 * run before the job starts, because the progress fields have no lock.
 */
#include "ui/window_observer.h"

#include <memory>
#include <utility>

namespace quillpress {

WindowObserver::WindowObserver(UiThread& ui, JobView& view, Clock clock)
    : ui_(ui), view_(view), clock_(std::move(clock)) {}

void WindowObserver::prepareJob(std::uint64_t progressSteps) {
  progressSteps_ = progressSteps == 0 ? 1 : progressSteps;
  progressMax_ = 0;
  // Stands for no step shown yet, so that even step 0 counts as new.
  shownStep_ = UINT64_MAX;
}

void WindowObserver::beginClosing() {
  {
    // Setting the flag under the mutex keeps it from falling between a waiter's test and its
    // sleep, where the notification would be missed.
    std::lock_guard lock(mutex_);
    closing_.store(true);
  }
  answered_.notify_all();
}

void WindowObserver::post(std::function<void(JobView&)> call) {
  ui_.post([this, call = std::move(call)] {
    if (!closing_.load()) call(view_);
  });
}

template <typename Answer>
Answer WindowObserver::ask(std::function<Answer(JobView&)> question, Answer dismissed) {
  struct Reply {
    bool done = false;
    Answer answer{};
  };
  // Shared, since ask() may return at closing while the queued call still holds the reply and
  // writes to it later.
  auto reply = std::make_shared<Reply>();
  if (closing_.load()) return dismissed;
  ui_.post([this, reply, question = std::move(question), dismissed] {
    // Runs without mutex_: a message box's own loop may lead to beginClosing() on this same
    // thread, which takes it.
    const Answer answer = closing_.load() ? dismissed : question(view_);
    {
      std::lock_guard lock(mutex_);
      reply->answer = answer;
      reply->done = true;
    }
    answered_.notify_all();
  });
  std::unique_lock lock(mutex_);
  answered_.wait(lock, [&] { return reply->done || closing_.load(); });
  return reply->done ? reply->answer : dismissed;
}

void WindowObserver::setBusyCursor() {
  post([](JobView& view) { view.showBusyCursor(true); });
}

void WindowObserver::setHandCursor() {
  post([](JobView& view) { view.showBusyCursor(false); });
}

bool WindowObserver::confirmOverwrite(const std::string& question) {
  return ask<bool>([question](JobView& view) { return view.askOverwrite(question); }, false);
}

OverwriteAnswer WindowObserver::confirmOverwriteOfMany(const std::string& question) {
  return ask<OverwriteAnswer>(
      [question](JobView& view) { return view.askOverwriteOfMany(question); },
      OverwriteAnswer::kNo);
}

void WindowObserver::setStatus(const std::string& text) {
  post([text](JobView& view) { view.showStatus(text); });
}

void WindowObserver::setProgressMax(std::size_t max) {
  progressMax_ = max;
  shownStep_ = UINT64_MAX;
  post([max](JobView& view) { view.showProgressMax(max); });
}

void WindowObserver::setProgressPosition(std::size_t position) {
  // One call per input line: only a position the bar shows differently is worth an event.
  const std::uint64_t step =
      progressMax_ == 0 ? 0 : std::uint64_t{position} * progressSteps_ / progressMax_;
  // With 200 steps and a maximum of 1000, position 4 gives step 0 and position 5 gives step 1.
  if (step == shownStep_) return;
  const auto now = clock_();
  // shownStep_ is left as it was, so a later call with the same step can still be shown.
  if (now < nextPosition_) return;
  nextPosition_ = now + kPositionInterval;
  shownStep_ = step;
  post([position](JobView& view) { view.showProgressPosition(position); });
}

void WindowObserver::setResultName(const std::string& name) {
  post([name](JobView& view) { view.showResultName(name); });
}

void WindowObserver::setIdle() {
  post([](JobView& view) { view.jobEnded(); });
}

void WindowObserver::showNotice(const std::string& message) {
  post([message](JobView& view) { view.showJobNotice(message); });
}

void WindowObserver::showError(const std::string& message) {
  ask<bool>(
      [message](JobView& view) {
        view.showJobError(message);
        return true;
      },
      true);
}

}  // namespace quillpress
