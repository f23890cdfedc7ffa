#pragma once

#include <QProgressBar>

namespace quillpress {

// A progress bar without text, drawn inside a border of the window's colour.
class BorderedProgressBar : public QProgressBar {
  Q_OBJECT

 public:
  BorderedProgressBar(int borderWidth, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int borderWidth_;
};

}  // namespace quillpress
