#pragma once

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
  // Takes the icon away.
  virtual void remove() = 0;
};

// The observer of a command-line conversion: no window, the program's icon in the notification
// area with the hint "quillpress" and then the progress, message boxes for the question and the
// errors. The icon goes away with the observer.
class TrayObserver final : public TConversionObserver {
 public:
  TrayObserver(NotificationIcon& icon, MessageBoxes& boxes) : icon_(icon), boxes_(boxes) {}
  ~TrayObserver() override { icon_.remove(); }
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
  void setStatus(const std::string&) override {}
  void setProgressMax(std::size_t) override {}
  void setProgressPosition(std::size_t) override {}
  void setResultName(const std::string&) override {}
  void setIdle() override {}
  void showError(const std::string& message) override;

 private:
  NotificationIcon& icon_;
  MessageBoxes& boxes_;
  bool shown_ = false;
  std::string hint_;
};

}  // namespace quillpress
