#include "ui/qt/tray_icon.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/qt/dialogs.h"
#include "ui/qt/icons.h"
#include "ui/qt/text.h"

namespace quillpress {

namespace {

// A window wide enough for "[3/20] a-long-file-name.txt 100%" in the desktop's font.
constexpr int kWindowWidthInCharacters = 40;

}  // namespace

ProgressWindow::ProgressWindow(bool& stopAsked)
    : stopAsked_(stopAsked),
      label_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      stop_(new QPushButton(QString::fromUtf8(kStopCaption), this)) {
  setWindowTitle(QString::fromUtf8(kProgressWindowTitle));
  setWindowIcon(ProgramIcon());
  // A file's name is never markup. The label has no name of its own: a screen reader reads its
  // text, the file's name and the percentage.
  label_->setTextFormat(Qt::PlainText);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setAccessibleName(QStringLiteral("Progress"));
  connect(stop_, &QPushButton::clicked, this, [this] { stopAsked_ = true; });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  layout->addWidget(bar_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(stop_);
  layout->addLayout(buttons);

  setMinimumWidth(std::max(fontMetrics().averageCharWidth() * kWindowWidthInCharacters,
                           WidthForTitle(*this, windowTitle())));
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
  // Closing the window stops the run; the window goes with it.
  stopAsked_ = true;
  event->accept();
}

void QtNotificationIcon::show(const std::string& hint) {
  if (trayAvailable_) {
    if (!tray_) {
      menu_ = std::make_unique<QMenu>();
      menu_->addAction(QString::fromUtf8(kStopCaption), [this] { stopAsked_ = true; });
      tray_ = std::make_unique<QSystemTrayIcon>(ProgramIcon());
      tray_->setContextMenu(menu_.get());
    }
    tray_->setToolTip(ToQString(hint));
    tray_->show();
  } else {
    if (!window_) window_ = std::make_unique<ProgressWindow>(stopAsked_);
    window_->label()->setText(ToQString(hint));
    window_->show();
  }
  QCoreApplication::processEvents();
}

void QtNotificationIcon::setHint(const std::string& hint) {
  if (tray_) tray_->setToolTip(ToQString(hint));
  if (window_) window_->label()->setText(ToQString(hint));
  QCoreApplication::processEvents();
}

void QtNotificationIcon::setPercent(int percent) {
  if (window_) window_->bar()->setValue(percent);
}

void QtNotificationIcon::remove() {
  tray_.reset();
  menu_.reset();
  window_.reset();
}

bool QtNotificationIcon::stopAsked() {
  QCoreApplication::processEvents();
  return stopAsked_;
}

}  // namespace quillpress
