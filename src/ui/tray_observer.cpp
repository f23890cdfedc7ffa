#include "ui/tray_observer.h"

namespace quillpress {

void TrayObserver::showTrayIcon() {
  if (shown_) return;
  shown_ = true;
  hint_ = "quillpress";
  icon_.show(hint_);
}

void TrayObserver::setTrayHint(const std::string& text) {
  // The job sets the hint once per line: only a new text reaches the notification area.
  if (!shown_ || text == hint_) return;
  hint_ = text;
  icon_.setHint(hint_);
}

bool TrayObserver::confirmOverwrite(const std::string& question) {
  return boxes_.askOverwrite(question);
}

OverwriteAnswer TrayObserver::confirmOverwriteOfMany(const std::string& question) {
  return boxes_.askOverwriteOfMany(question);
}

void TrayObserver::showError(const std::string& message) {
  boxes_.showError(message);
}

}  // namespace quillpress
