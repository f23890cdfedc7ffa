/*
 * Shows progress in one of two widgets, chosen by trayAvailable_ and created at the first show.
 * Later calls reuse it, setHint updates whichever exists, and remove destroys it, so a later show
 * starts afresh.
 */
#include "ui/qt/tray_icon.h"

#include <QCoreApplication>
#include <QFontMetrics>

#include "ui/qt/icons.h"
#include "ui/qt/text.h"

namespace quillpress {

namespace {

// A window wide enough for "[3/20] a-long-file-name.txt 100%" in the desktop's font.
constexpr int kWindowWidthInCharacters = 36;

}  // namespace

void QtNotificationIcon::show(const std::string& hint) {
  if (trayAvailable_) {
    if (!tray_) tray_ = std::make_unique<QSystemTrayIcon>(ProgramIcon());
    tray_->setToolTip(ToQString(hint));
    tray_->show();
  } else {
    if (!window_) {
      window_ = std::make_unique<QLabel>();
      window_->setWindowTitle(QString::fromLatin1(kProgressWindowTitle));
      window_->setWindowIcon(ProgramIcon());
      window_->setAlignment(Qt::AlignCenter);
      window_->setMargin(window_->fontMetrics().height());
      // The minimum follows the font: at an average character width of 7 it is 7 * 36 = 252
      // pixels.
      window_->setMinimumWidth(window_->fontMetrics().averageCharWidth() *
                               kWindowWidthInCharacters);
      window_->setAccessibleName(QStringLiteral("Progress"));
    }
    window_->setText(ToQString(hint));
    window_->show();
  }
  // Handles the pending events here, so the new text can appear while the caller goes on working.
  QCoreApplication::processEvents();
}

void QtNotificationIcon::setHint(const std::string& hint) {
  // Before the first show and after remove both pointers are null, and the hint is dropped.
  if (tray_) tray_->setToolTip(ToQString(hint));
  if (window_) window_->setText(ToQString(hint));
  QCoreApplication::processEvents();
}

void QtNotificationIcon::remove() {
  tray_.reset();
  window_.reset();
}

}  // namespace quillpress
