#pragma once

#include <QLabel>
#include <QSystemTrayIcon>
#include <memory>

#include "ui/tray_observer.h"

namespace quillpress {

// The program's icon in the desktop's notification area (QSystemTrayIcon), with the hint as its
// tool tip. A desktop without a notification area (GNOME Shell as shipped, openbox) would show
// nothing at all, so there the hint goes to a small window of its own, titled
// kProgressWindowTitle, instead. No event loop runs in the command-line mode, so each change lets
// the icon or the window repaint at once.
class QtNotificationIcon final : public NotificationIcon {
 public:
  // `trayAvailable` tells whether the desktop has a notification area.
  explicit QtNotificationIcon(bool trayAvailable = QSystemTrayIcon::isSystemTrayAvailable())
      : trayAvailable_(trayAvailable) {}

  void show(const std::string& hint) override;
  void setHint(const std::string& hint) override;
  void remove() override;

  // The progress window while it is shown; null otherwise.
  const QLabel* progressWindow() const { return window_.get(); }

 private:
  bool trayAvailable_;
  std::unique_ptr<QSystemTrayIcon> tray_;
  std::unique_ptr<QLabel> window_;
};

inline constexpr char kProgressWindowTitle[] = "quillpress progress";

}  // namespace quillpress
