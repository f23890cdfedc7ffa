#pragma once

#include <QLabel>

namespace quillpress {

// A display panel for a file's path. A path too long for the panel loses characters from its
// middle, so that the start of the path and the file name stay visible; the whole path is the
// panel's tool tip. Other text (a placeholder such as "No CSS specified") is shown as it is,
// without a tip.
class PathLabel : public QLabel {
  Q_OBJECT

 public:
  explicit PathLabel(const QString& placeholder, QWidget* parent = nullptr);

  // Shows `path`, or the placeholder again when it is empty.
  void setPath(const QString& path);
  // The text as it is drawn now: the path with its middle elided when it does not fit.
  QString shownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect textRect() const;

  QString placeholder_;
};

}  // namespace quillpress
