#include "ui/qt/tray_icon.h"

#include <QCoreApplication>

#include "ui/qt/icons.h"
#include "ui/qt/text.h"

namespace quillpress {

void QtNotificationIcon::show(const std::string& hint) {
  if (!tray_) tray_ = std::make_unique<QSystemTrayIcon>(ProgramIcon());
  tray_->setToolTip(ToQString(hint));
  tray_->show();
  QCoreApplication::processEvents();
}

void QtNotificationIcon::setHint(const std::string& hint) {
  if (!tray_) return;
  tray_->setToolTip(ToQString(hint));
  QCoreApplication::processEvents();
}

void QtNotificationIcon::remove() {
  tray_.reset();
}

}  // namespace quillpress
