/*
 * Passes a command-line job's reports on to a notification icon and message boxes. showTrayIcon()
 * records the request, and showIcon() meets it, called by showWhenDue() once clock_ reaches due_,
 * or by boxes() ahead of a message.
 */
#include "ui/tray_observer.h"

namespace quillpress {

// given_ must be built before parts_, which refers to it; the member order sees to that. The
// earliest possible due_ means no wait.
TrayObserver::TrayObserver(NotificationIcon& icon, MessageBoxes& boxes)
    : given_(std::in_place, icon, boxes),
      parts_(*given_),
      clock_(std::chrono::steady_clock::now),
      due_(std::chrono::steady_clock::time_point::min()) {}

TrayObserver::TrayObserver(TrayParts& parts, std::chrono::milliseconds iconDelay, Clock clock)
    : parts_(parts), clock_(std::move(clock)), due_(clock_() + iconDelay) {}

TrayObserver::~TrayObserver() {
  // A run that ended before the icon came out never asks parts_ for it here.
  if (iconOut_) parts_.icon().remove();
}

void TrayObserver::showTrayIcon() {
  if (shown_) return;
  shown_ = true;
  hint_ = "quillpress";
  showWhenDue();
}

void TrayObserver::setTrayHint(const std::string& text) {
  // The job sets the hint once per line: only a new text reaches the notification area.
  if (!shown_ || text == hint_) return;
  hint_ = text;
  if (iconOut_) {
    parts_.icon().setHint(hint_);
  } else {
    showWhenDue();
  }
}

void TrayObserver::showIcon() {
  iconOut_ = true;
  parts_.icon().show(hint_);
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

void TrayObserver::showError(const std::string& message) {
  boxes().showError(message);
}

}  // namespace quillpress
