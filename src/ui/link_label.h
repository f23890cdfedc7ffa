#pragma once

#include <QLabel>

namespace quillpress {

// A label that behaves like a web link: hand-pointer cursor, navy underlined text on one line,
// left-aligned or centred. It reports a press of any mouse button at once, and a click (left
// button pressed and released on it).
class LinkLabel : public QLabel {
  Q_OBJECT

 public:
  explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

 signals:
  void pressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool leftPressed_ = false;
};

}  // namespace quillpress
