#pragma once

#include <QAbstractButton>
#include <QIcon>

namespace quillpress {

// A flat button with a light frame: an image and, 8 pixels to its right, the caption, centred
// together. An ampersand in the caption marks the keyboard accelerator. The button never takes
// the keyboard focus.
class FlatImageButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kImageSpacing = 8;

  FlatImageButton(const QIcon& image, int imageSize, const QString& caption,
                  QWidget* parent = nullptr);

  int imageSize() const { return imageSize_; }
  // The width that shows `caption` whole in the font of `metrics`.
  int widthFor(const QFontMetrics& metrics, const QString& caption) const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int captionWidth() const;

  int imageSize_;
};

}  // namespace quillpress
