#pragma once

#include <QProxyStyle>

namespace quillpress {

// The application's style with the parts it draws at a fixed size grown by the window's layout
// scale: the check boxes' squares and the spin field's buttons and arrows, which would otherwise
// stay small beside a large desktop font.
class ScaledStyle final : public QProxyStyle {
 public:
  explicit ScaledStyle(double scale);

  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                       const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget = nullptr) const override;

 private:
  double scale_;
};

}  // namespace quillpress
