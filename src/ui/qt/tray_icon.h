#pragma once

#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QWidget>
#include <memory>

#include "ui/controls.h"
#include "ui/tray_observer.h"

namespace quillpress {

// The progress of a command-line run in a small window of its own: the hint (the file's name and
// the percentage) as plain text, a bar and Stop. Closing the window asks to stop, as Stop does.
class ProgressWindow final : public QWidget {
 public:
  explicit ProgressWindow(bool& stopAsked);

  QLabel* label() const { return label_; }
  QProgressBar* bar() const { return bar_; }
  QPushButton* stopButton() const { return stop_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool& stopAsked_;
  QLabel* label_;
  QProgressBar* bar_;
  QPushButton* stop_;
};

// The program's icon in the desktop's notification area (QSystemTrayIcon), with the hint as its
// tool tip and Stop in its menu. A desktop without a notification area (GNOME Shell as shipped,
// openbox) would show nothing at all, so there a ProgressWindow, titled kProgressWindowTitle,
// shows the hint instead. No event loop runs in the command-line mode, so each change lets the
// icon or the window repaint at once, and stopAsked() lets them take the user's clicks.
class QtNotificationIcon final : public NotificationIcon {
 public:
  // `trayAvailable` tells whether the desktop has a notification area.
  explicit QtNotificationIcon(bool trayAvailable = QSystemTrayIcon::isSystemTrayAvailable())
      : trayAvailable_(trayAvailable) {}

  void show(const std::string& hint) override;
  void setHint(const std::string& hint) override;
  void setPercent(int percent) override;
  void remove() override;
  bool stopAsked() override;

  // The progress window while it is shown; null otherwise.
  const ProgressWindow* progressWindow() const { return window_.get(); }
  // The icon's menu while the icon is shown; null otherwise.
  QMenu* menu() const { return menu_.get(); }

 private:
  bool trayAvailable_;
  bool stopAsked_ = false;
  std::unique_ptr<QMenu> menu_;
  std::unique_ptr<QSystemTrayIcon> tray_;
  std::unique_ptr<ProgressWindow> window_;
};

}  // namespace quillpress
