#include "ui/qt/progress_bar.h"

#include <QStyleOptionProgressBar>
#include <QStylePainter>

namespace quillpress {

BorderedProgressBar::BorderedProgressBar(int borderWidth, QWidget* parent)
    : QProgressBar(parent), borderWidth_(borderWidth) {
  setTextVisible(false);
  setFocusPolicy(Qt::NoFocus);
}

void BorderedProgressBar::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionProgressBar option;
  initStyleOption(&option);
  option.rect = rect().adjusted(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
  // At its minimum the bar is empty: Fusion would still draw a chunk one pixel wide at its left.
  if (option.progress <= option.minimum && option.maximum > option.minimum) {
    painter.drawControl(QStyle::CE_ProgressBarGroove, option);
    return;
  }
  painter.drawControl(QStyle::CE_ProgressBar, option);
}

}  // namespace quillpress
