#include "ui/qt/link_label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace quillpress {

namespace {

// One sRGB channel, 0 to 1, made linear.
double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

}  // namespace

// The label as screen readers see it: a link with a press action.
class LinkLabelAccessible : public QAccessibleWidget {
 public:
  explicit LinkLabelAccessible(LinkLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

  QString text(QAccessible::Text kind) const override {
    const auto* label = static_cast<const LinkLabel*>(widget());
    if (kind == QAccessible::Name && !label->text().isEmpty()) return label->text();
    return QAccessibleWidget::text(kind);
  }

  QStringList actionNames() const override { return {pressAction()}; }

  void doAction(const QString& action) override {
    if (action == pressAction() && widget()->isEnabled()) {
      static_cast<LinkLabel*>(widget())->activate();
    }
  }
};

namespace {

QAccessibleInterface* LinkLabelAccessibleFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("quillpress::LinkLabel") && object->isWidgetType()) {
    return new LinkLabelAccessible(static_cast<LinkLabel*>(object));
  }
  return nullptr;
}

void InstallAccessibleFactoryOnce() {
  static const bool installed = [] {
    QAccessible::installFactory(&LinkLabelAccessibleFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double first = RelativeLuminance(a);
  const double second = RelativeLuminance(b);
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor LinkTextColor(const QPalette& palette) {
  const QColor background = palette.color(QPalette::Window);
  if (ContrastRatio(kNavy, background) >= kMinimumLinkContrast) return kNavy;
  return palette.color(QPalette::Link);
}

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  InstallAccessibleFactoryOnce();
  setTextFormat(Qt::PlainText);
  setCursor(Qt::PointingHandCursor);
  // Only the underline is set here, so the family and size still come from the window.
  QFont underlined;
  underlined.setUnderline(true);
  setFont(underlined);
}

void LinkLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  // Chosen at each paint, so that a theme changed while the program runs is followed.
  painter.setPen(textColor());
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

void LinkLabel::activate() {
  emit pressed(Qt::LeftButton, Qt::NoModifier);
  emit clicked();
}

}  // namespace quillpress
