#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "engine/observer.h"
#include "ui/ui_thread.h"

namespace quillpress {

// The window's side of a running conversion. Every call arrives on the user-interface thread.
class JobView {
 public:
  virtual ~JobView() = default;
  virtual void showBusyCursor(bool busy) = 0;
  virtual void showStatus(const std::string& text) = 0;
  virtual void showProgressMax(std::size_t max) = 0;
  virtual void showProgressPosition(std::size_t position) = 0;
  virtual void showResultName(const std::string& name) = 0;
  // The job has ended.
  virtual void jobEnded() = 0;
  virtual bool askOverwrite(const std::string& question) = 0;
  virtual OverwriteAnswer askOverwriteOfMany(const std::string& question) = 0;
  virtual void showJobError(const std::string& message) = 0;
  virtual void showJobNotice(const std::string& message) = 0;
};

// The observer of a conversion running on a worker thread for the window. Each operation is
// carried out on the user-interface thread through `ui`, in the order the job issued it: the window
// updates are queued, the overwrite question and the error message block the job until they are
// answered. Progress positions are only passed on when the bar would show them differently, and
// at most one per kPositionInterval: a repaint per step of the bar would cost a queue of small
// files more than their conversions.
//
// Closing: once beginClosing() has been called (on the user-interface thread), the job is asked
// to stop at its next line, a question the job waits for counts as No (an error as dismissed),
// and nothing more reaches the view. The worker then never waits for the user-interface thread,
// so that thread may join it at once.
class WindowObserver final : public TConversionObserver {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::milliseconds kPositionInterval{40};

  // `ui` must outlive the observer; calls it still holds when it goes away are dropped. `clock`
  // tells the time for the positions.
  WindowObserver(UiThread& ui, JobView& view, Clock clock = std::chrono::steady_clock::now);

  // User-interface thread, while no job runs: `progressSteps` is how many positions the
  // progress bar can tell apart (its width in pixels, say).
  void prepareJob(std::uint64_t progressSteps);
  // User-interface thread: whether the window is on screen (also when minimised).
  void setWindowVisible(bool visible) { visible_.store(visible); }
  // User-interface thread: the window is closing (see above). It stays so.
  void beginClosing();
  bool closing() const { return closing_.load(); }

  bool windowVisible() override { return visible_.load(); }
  // The window is on screen whenever a job can start, so no tray icon is ever shown for it.
  void showTrayIcon() override {}
  bool trayIconShown() override { return false; }
  void setTrayHint(const std::string&) override {}
  void setBusyCursor() override;
  void setHandCursor() override;
  bool confirmOverwrite(const std::string& question) override;
  OverwriteAnswer confirmOverwriteOfMany(const std::string& question) override;
  void setStatus(const std::string& text) override;
  void setProgressMax(std::size_t max) override;
  void setProgressPosition(std::size_t position) override;
  void setResultName(const std::string& name) override;
  void setIdle() override;
  void showError(const std::string& message) override;
  void showNotice(const std::string& message) override;
  bool stopRequested() override { return closing_.load(std::memory_order_relaxed); }

 private:
  // Queues `call` for the user-interface thread; dropped there once closing has begun.
  void post(std::function<void(JobView&)> call);
  // Queues `question` and waits for its answer; `dismissed` when closing begins first.
  template <typename Answer>
  Answer ask(std::function<Answer(JobView&)> question, Answer dismissed);

  UiThread& ui_;
  JobView& view_;
  std::atomic<bool> visible_{false};
  std::atomic<bool> closing_{false};
  std::mutex mutex_;
  std::condition_variable answered_;

  // The worker's own progress state.
  std::uint64_t progressSteps_ = 1;
  std::uint64_t progressMax_ = 0;
  std::uint64_t shownStep_ = UINT64_MAX;
  Clock clock_;
  std::chrono::steady_clock::time_point nextPosition_{};
};

}  // namespace quillpress
