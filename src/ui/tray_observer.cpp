/*
 * Shows a command-line run through a notification icon and message boxes. The job's reports update
 * the stored hint and file name, and the icon takes them over once it is out. Until then reports
 * only check whether the delay has passed, while a message box brings the icon out at once. Stop
 * requests come back the other way, through a throttled poll.
 */
#include "ui/tray_observer.h"

#include <algorithm>
#include <cstdio>

#include "base/terminal_text.h"

namespace quillpress {

// parts_ refers into given_, so given_ must stay declared before it. The earliest possible due
// time makes every later check pass at once.
TrayObserver::TrayObserver(NotificationIcon& icon, MessageBoxes& boxes)
    : given_(std::in_place, icon, boxes),
      parts_(*given_),
      clock_(std::chrono::steady_clock::now),
      due_(std::chrono::steady_clock::time_point::min()) {}

// due_ reads clock_, not the parameter, which has been moved from by then; this relies on clock_
// being declared first.
TrayObserver::TrayObserver(TrayParts& parts, std::chrono::milliseconds iconDelay, Clock clock)
    : parts_(parts), clock_(std::move(clock)), due_(clock_() + iconDelay) {}

TrayObserver::~TrayObserver() {
  if (iconOut_) parts_.icon().remove();
}

void TrayObserver::showTrayIcon() {
  if (shown_) return;
  shown_ = true;
  hint_ = "quillpress";
  showWhenDue();
}

// With the file name "a.txt", the hint "50%" becomes "a.txt 50%", while "a.txt 50%" stays as it
// is.
std::string TrayObserver::shownHint() const {
  if (fileName_.empty() || hint_ == "quillpress" || hint_.rfind(fileName_ + " ", 0) == 0) {
    return hint_;
  }
  return fileName_ + " " + hint_;
}

void TrayObserver::setTrayHint(const std::string& text) {
  // The job sets the hint once per line: only a new text reaches the notification area.
  if (!shown_ || text == hint_) return;
  // Kept even while the icon waits, so that showIcon starts with the latest text.
  hint_ = text;
  if (iconOut_) {
    parts_.icon().setHint(shownHint());
  } else {
    showWhenDue();
  }
}

void TrayObserver::setProgressPosition(std::size_t position) {
  showWhenDue();
  if (!iconOut_ || max_ == 0) return;
  // Position 51 of 200 gives 25, and a position past the maximum stays at 100. As percent_ starts
  // at -1, the first 0 is passed on too.
  const int percent = static_cast<int>(std::min<std::size_t>(100, position * 100 / max_));
  if (percent == percent_) return;
  percent_ = percent;
  parts_.icon().setPercent(percent);
}

bool TrayObserver::poll() {
  // The count starts again even when the time check below turns the poll away, so the clock is
  // read only once in 64 questions.
  untilPoll_ = kPollEvery;
  const auto now = clock_();
  if (now < nextPoll_) return false;
  nextPoll_ = now + kPollInterval;
  // A long reading (the lines being counted) reports nothing else: the icon comes when due.
  showWhenDue();
  if (iconOut_) stop_ = parts_.icon().stopAsked();
  return stop_;
}

void TrayObserver::showIcon() {
  iconOut_ = true;
  parts_.icon().show(shownHint());
}

MessageBoxes& TrayObserver::boxes() {
  MessageBoxes& boxes = parts_.boxes();
  if (shown_ && !iconOut_) showIcon();
  return boxes;
}

bool TrayObserver::confirmOverwrite(const std::string& question) {
  return boxes().askOverwrite(question);
}

OverwriteAnswer TrayObserver::confirmOverwriteOfMany(const std::string& question) {
  return boxes().askOverwriteOfMany(question);
}

void TrayObserver::showNotice(const std::string& message) {
  // A notice names a file, which may hold control characters.
  std::fprintf(stderr, "quillpress: %s\n", ForTerminal(message).c_str());
}

void TrayObserver::showError(const std::string& message) {
  boxes().showError(message);
}

}  // namespace quillpress
