/*
 * Keeps the whole path as the label's text and shortens only the string it draws, so a wider panel
 * shows more of the path at the next paint without another setPath.
 */
#include "ui/qt/path_label.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace quillpress {

PathLabel::PathLabel(const QString& placeholder, QWidget* parent)
    : QLabel(placeholder, parent), placeholder_(placeholder) {
  setTextFormat(Qt::PlainText);
}

void PathLabel::setPath(const QString& path) {
  setText(path.isEmpty() ? placeholder_ : path);
  setToolTip(path);
}

QRect PathLabel::textRect() const {
  // An indent that was not set is negative and counts as 0; a set one comes off both sides.
  const int indent = std::max(0, this->indent());
  return contentsRect().adjusted(indent, 0, -indent, 0);
}

QString PathLabel::shownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, textRect().width());
}

void PathLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  style()->drawItemText(&painter, textRect(),
                        QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                        isEnabled(), shownText(), foregroundRole());
}

}  // namespace quillpress
