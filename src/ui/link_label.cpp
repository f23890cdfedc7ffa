#include "ui/link_label.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace quillpress {

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setCursor(Qt::PointingHandCursor);
  // Only the underline is set here, so the family and size still come from the window.
  QFont underlined;
  underlined.setUnderline(true);
  setFont(underlined);
  QPalette navy = palette();
  navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
  setPalette(navy);
}

void LinkLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::WindowText));
  const QFontMetrics metrics = fontMetrics();
  // Fonts with a tall ascent would push the underline out of a label only as high as the text:
  // raise the baseline until the underline fits.
  const int baseline =
      std::min(metrics.ascent(), height() - metrics.underlinePos() - 2 * metrics.lineWidth());
  int left = 0;
  if (alignment() & Qt::AlignHCenter) left = (width() - metrics.horizontalAdvance(text())) / 2;
  painter.drawText(left, baseline, text());
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) leftPressed_ = true;
  emit pressed(event->button(), event->modifiers());
  event->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = event->button() == Qt::LeftButton && leftPressed_ &&
                     rect().contains(event->position().toPoint());
  if (event->button() == Qt::LeftButton) leftPressed_ = false;
  event->accept();
  if (click) emit clicked();
}

}  // namespace quillpress
