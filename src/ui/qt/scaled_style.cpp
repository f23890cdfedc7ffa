/*
 * Enlarges check box indicators and spin box buttons by a layout scale and leaves other parts to
 * the base style. For a spin box, subControlRect takes the extra button width from the edit field,
 * and drawComplexControl paints its own triangles in those same rectangles, over buttons the base
 * style has drawn with transparent arrows. At a scale of 1 or less, spin boxes go to the base
 * style unchanged.
 */
#include "ui/qt/scaled_style.h"

#include <QPainter>
#include <QStyleOptionSpinBox>
#include <algorithm>
#include <cmath>

namespace quillpress {

namespace {

int Scaled(int length, double scale) {
  return static_cast<int>(std::lround(length * scale));
}

// A filled triangle pointing up or down, as large as `rect` allows.
void DrawArrow(QPainter& painter, const QRect& rect, bool up, const QColor& color) {
  // The tighter side decides: a 20 by 12 button gives min(12, 14) = 12 wide and 6 high. The floor
  // of 3 by 2 keeps an arrow visible on a tiny button.
  const int width = std::max(3, std::min(rect.width() * 3 / 5, rect.height() * 6 / 5));
  const int height = std::max(2, width / 2);
  const QPointF center = QRectF(rect).center();
  const double top = center.y() - height / 2.0;
  const double bottom = top + height;
  const double left = center.x() - width / 2.0;
  const double right = left + width;
  QPolygonF triangle;
  if (up) {
    triangle << QPointF(left, bottom) << QPointF(right, bottom) << QPointF(center.x(), top);
  } else {
    triangle << QPointF(left, top) << QPointF(right, top) << QPointF(center.x(), bottom);
  }
  // The painter is the caller's, so its pen, brush and render hints are put back afterwards.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawPolygon(triangle);
  painter.restore();
}

}  // namespace

ScaledStyle::ScaledStyle(double scale) : scale_(scale) {}

int ScaledStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                             const QWidget* widget) const {
  const int size = QProxyStyle::pixelMetric(metric, option, widget);
  switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
      // Rounds to the nearest pixel: 13 at a scale of 1.5 becomes 20.
      return Scaled(size, scale_);
    default:
      return size;
  }
}

QRect ScaledStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                  SubControl part, const QWidget* widget) const {
  const QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
  if (control != CC_SpinBox || scale_ <= 1) return rect;
  // The buttons grow to the left by what the scale adds to their width; the field gives way.
  const QRect up = QProxyStyle::subControlRect(control, option, SC_SpinBoxUp, widget);
  // Without an up button there is nothing to widen, and the edit field keeps its full width.
  if (up.isEmpty()) return rect;
  // The added width, not the new one, capped so that a button takes at most half the control. At
  // 1.5, a 16 pixel button grows by 8 in a control 60 wide, but by 4 in one 40 wide.
  const int grown = std::min(Scaled(up.width(), scale_), option->rect.width() / 2) - up.width();
  switch (part) {
    case SC_SpinBoxUp:
    case SC_SpinBoxDown:
      return rect.adjusted(-grown, 0, 0, 0);
    case SC_SpinBoxEditField:
      return rect.adjusted(0, 0, -grown, 0);
    default:
      return rect;
  }
}

void ScaledStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* painter, const QWidget* widget) const {
  const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
  if (control != CC_SpinBox || spin == nullptr || scale_ <= 1 ||
      spin->buttonSymbols != QAbstractSpinBox::UpDownArrows) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  // The style's arrows have a fixed largest size: its buttons with the arrows drawn in no colour,
  // then arrows as large as the grown buttons.
  QStyleOptionSpinBox plain = *spin;
  // Only the copy is changed; the real arrow colours are read from `spin` below.
  for (const QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText}) {
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      plain.palette.setColor(group, role, Qt::transparent);
    }
  }
  QProxyStyle::drawComplexControl(control, &plain, painter, widget);
  const bool enabled = (spin->state & State_Enabled) != 0;
  for (const bool up : {true, false}) {
    const bool stepEnabled = (spin->stepEnabled & (up ? QAbstractSpinBox::StepUpEnabled
                                                      : QAbstractSpinBox::StepDownEnabled)) != 0;
    // An arrow that cannot step further is greyed even while the field is enabled.
    const QColor color = spin->palette.color(
        enabled && stepEnabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    const QRect button =
        subControlRect(control, option, up ? SC_SpinBoxUp : SC_SpinBoxDown, widget);
    DrawArrow(*painter, button, up, color);
  }
}

}  // namespace quillpress
