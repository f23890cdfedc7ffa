#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "engine/observer.h"
#include "ui/window_parts.h"

namespace quillpress {

// The program's icon in the notification area, with a hint; each front end has one.
class NotificationIcon {
 public:
  virtual ~NotificationIcon() = default;
  // Puts the icon there with `hint`.
  virtual void show(const std::string& hint) = 0;
  virtual void setHint(const std::string& hint) = 0;
  // The progress of the file being converted, in per cent, for a bar where the icon has one.
  virtual void setPercent(int percent) { (void)percent; }
  // Takes the icon away.
  virtual void remove() = 0;
  // Lets the icon take what the user did with it (no event loop runs in this mode) and tells
  // whether the user asked to stop the run: Stop in its menu or its window, or that window closed.
  // Once true it stays so.
  virtual bool stopAsked() { return false; }
};

// What the tray observer shows through. Each part is asked for only when it is first needed, so a
// front end may load its toolkit then and not before.
class TrayParts {
 public:
  virtual ~TrayParts() = default;
  virtual NotificationIcon& icon() = 0;
  virtual MessageBoxes& boxes() = 0;
};

// The observer of a command-line conversion: no window, the program's icon in the notification
// area with the hint "quillpress" and then the progress, message boxes for the question and the
// errors. The icon goes away with the observer.
//
// The icon may wait: it then appears once the run has lasted the delay (told by the job's next
// report after it), or with the first message box, whichever comes first, with the hint the job
// last set; a run that ends before shows none.
//
// The icon offers Stop: the job asks often whether to stop, and every 64th question, at most
// every 50 ms, the icon is let take the user's clicks. A stop ends the run without a document.
class TrayObserver final : public TConversionObserver {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // The icon appears as soon as the job asks for it.
  TrayObserver(NotificationIcon& icon, MessageBoxes& boxes);
  // The icon waits `iconDelay` from now, as `clock` tells the time.
  TrayObserver(TrayParts& parts, std::chrono::milliseconds iconDelay,
               Clock clock = std::chrono::steady_clock::now);
  ~TrayObserver() override;
  TrayObserver(const TrayObserver&) = delete;
  TrayObserver& operator=(const TrayObserver&) = delete;

  bool windowVisible() override { return false; }
  void showTrayIcon() override;
  bool trayIconShown() override { return shown_; }
  void setTrayHint(const std::string& text) override;
  void setBusyCursor() override {}
  void setHandCursor() override {}
  bool confirmOverwrite(const std::string& question) override;
  OverwriteAnswer confirmOverwriteOfMany(const std::string& question) override;
  void setStatus(const std::string&) override { showWhenDue(); }
  void setProgressMax(std::size_t max) override {
    max_ = max;
    showWhenDue();
  }
  void setProgressPosition(std::size_t position) override;
  void setResultName(const std::string&) override { showWhenDue(); }
  void setIdle() override {}
  void showError(const std::string& message) override;
  // On stderr: nothing worth a box.
  void showNotice(const std::string& message) override;
  bool stopRequested() override {
    if (stop_) return true;
    if (--untilPoll_ > 0) return false;
    return poll();
  }

  // The file being converted, which the hint names (a hint that does not begin with it gets it
  // in front).
  void setFileName(const std::string& name) { fileName_ = name; }
  // Whether the user asked to stop the run.
  bool stopped() const { return stop_; }

 private:
  // The icon and the boxes handed in as they are.
  class GivenParts final : public TrayParts {
   public:
    GivenParts(NotificationIcon& icon, MessageBoxes& boxes) : icon_(icon), boxes_(boxes) {}
    NotificationIcon& icon() override { return icon_; }
    MessageBoxes& boxes() override { return boxes_; }

   private:
    NotificationIcon& icon_;
    MessageBoxes& boxes_;
  };

  // Puts the icon there when the job asked for it and the delay has passed.
  void showWhenDue() {
    if (shown_ && !iconOut_ && clock_() >= due_) showIcon();
  }
  void showIcon();
  // Before a message box: the icon, when the job asked for it, is there too.
  MessageBoxes& boxes();
  // The hint as shown: with the file's name.
  std::string shownHint() const;
  // Lets the icon take the user's clicks when it is out and it is time; whether to stop.
  bool poll();

  static constexpr int kPollEvery = 64;
  static constexpr std::chrono::milliseconds kPollInterval{50};

  std::optional<GivenParts> given_;
  TrayParts& parts_;
  Clock clock_;
  std::chrono::steady_clock::time_point due_;
  bool shown_ = false;    // the job asked for the icon
  bool iconOut_ = false;  // the icon is in the notification area
  bool stop_ = false;     // the user asked to stop
  int untilPoll_ = kPollEvery;
  std::chrono::steady_clock::time_point nextPoll_{};
  std::size_t max_ = 0;
  int percent_ = -1;
  std::string hint_;
  std::string fileName_;
};

}  // namespace quillpress
