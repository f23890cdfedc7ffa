/*
 * Serves a run without a main window: progress goes to a tray icon's tool tip, and questions and
 * errors go to dialogs without a parent. The icon must be shown before its hint can change.
 */
#include "ui/qt/tray_observer.h"

#include <QCoreApplication>

#include "ui/qt/dialogs.h"
#include "ui/qt/icons.h"
#include "ui/qt/text.h"

namespace quillpress {

TrayObserver::TrayObserver() = default;
TrayObserver::~TrayObserver() = default;

void TrayObserver::showTrayIcon() {
  // A repeated call keeps the present icon and its hint.
  if (tray_) return;
  tray_ = std::make_unique<QSystemTrayIcon>(ProgramIcon());
  tray_->setToolTip(QStringLiteral("quillpress"));
  tray_->show();
  QCoreApplication::processEvents();
}

void TrayObserver::setTrayHint(const std::string& text) {
  // A hint that comes before the icon is dropped, not kept for later.
  if (!tray_) return;
  tray_->setToolTip(ToQString(text));
  // No event loop runs in this mode: let the icon repaint now and then.
  QCoreApplication::processEvents();
}

bool TrayObserver::confirmOverwrite(const std::string& question) {
  return AskOverwrite(nullptr, question);
}

OverwriteAnswer TrayObserver::confirmOverwriteOfMany(const std::string& question) {
  return AskOverwriteOfMany(nullptr, question);
}

void TrayObserver::showError(const std::string& message) {
  ShowErrorMessage(nullptr, message);
}

}  // namespace quillpress
