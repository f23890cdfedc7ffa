#pragma once

#include <QSystemTrayIcon>
#include <memory>

#include "engine/observer.h"

namespace quillpress {

// The observer of a command-line conversion on a display: no window, the program's icon in the
// notification area with the progress as its hint, message boxes for the question and errors.
class TrayObserver : public TConversionObserver {
 public:
  TrayObserver();
  ~TrayObserver() override;

  bool windowVisible() override { return false; }
  void showTrayIcon() override;
  bool trayIconShown() override { return tray_ != nullptr; }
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
  std::unique_ptr<QSystemTrayIcon> tray_;
};

}  // namespace quillpress
