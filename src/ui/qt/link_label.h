#pragma once

#include <QColor>
#include <QLabel>

class QPalette;

namespace quillpress {

// The link colour of the window: navy.
inline constexpr QColor kNavy(0, 0, 128);
// The least contrast at which link text counts as readable against its background.
inline constexpr double kMinimumLinkContrast = 4.5;

// The contrast ratio of two colours, from 1 (the same luminance) to 21 (black on white), from
// their relative luminance in the sRGB colour space as accessibility guidelines define it.
double ContrastRatio(const QColor& a, const QColor& b);

// The colour of link text on the window background of `palette`: navy where navy stands out
// from it well enough, else the palette's own link colour (a dark theme's light blue).
QColor LinkTextColor(const QPalette& palette);

// A label that behaves like a web link: hand-pointer cursor, underlined text in the link colour
// on one line, left-aligned or centred. It reports a press of any mouse button at once, and a
// click (left button pressed and released on it). Screen readers see a link named by its text
// (or, while it has none, by its accessible name) whose press action clicks it.
class LinkLabel : public QLabel {
  Q_OBJECT

 public:
  explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

  // The colour the text is drawn in now.
  QColor textColor() const { return LinkTextColor(palette()); }

 signals:
  void pressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  friend class LinkLabelAccessible;
  // A left click without modifiers, as the accessibility press action makes it.
  void activate();

  bool leftPressed_ = false;
};

}  // namespace quillpress
