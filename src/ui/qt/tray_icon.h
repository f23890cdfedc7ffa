#pragma once

#include <QSystemTrayIcon>
#include <memory>

#include "ui/tray_observer.h"

namespace quillpress {

// The program's icon in the desktop's notification area (QSystemTrayIcon). No event loop runs
// in the command-line mode, so each change lets the icon repaint at once.
class QtNotificationIcon final : public NotificationIcon {
 public:
  void show(const std::string& hint) override;
  void setHint(const std::string& hint) override;
  void remove() override;

 private:
  std::unique_ptr<QSystemTrayIcon> tray_;
};

}  // namespace quillpress
