/*
 * Paints a flat button from the state that QAbstractButton keeps: the constructor hands it the
 * icon and the caption, and paintEvent reads the pressed, checked, hover and enabled states afresh
 * each time. Image and caption are centred as one block, so captionWidth has to measure the text
 * just as widthFor does. widthFor and sizeHint add a margin on both sides, which paintEvent leaves
 * to the centring.
 */
#include "ui/qt/flat_image_button.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace quillpress {

namespace {

// Room between the frame and the content.
constexpr int kMargin = 4;

}  // namespace

FlatImageButton::FlatImageButton(const QIcon& image, int imageSize, const QString& caption,
                                 QWidget* parent)
    : QAbstractButton(parent), imageSize_(imageSize) {
  setIcon(image);
  setIconSize(QSize(imageSize, imageSize));
  setText(caption);
  setFocusPolicy(Qt::NoFocus);
  // Makes Qt repaint when the mouse enters or leaves; without it the hover colours would lag
  // behind underMouse().
  setAttribute(Qt::WA_Hover);
}

int FlatImageButton::captionWidth() const {
  return fontMetrics().size(Qt::TextShowMnemonic, text()).width();
}

// The metrics are a parameter so that a font can be tried before it is set. An image of 16 and a
// caption 50 wide need 16 + 8 + 50 + 2 * 4 = 82.
int FlatImageButton::widthFor(const QFontMetrics& metrics, const QString& caption) const {
  return imageSize_ + kImageSpacing + metrics.size(Qt::TextShowMnemonic, caption).width() +
         2 * kMargin;
}

QSize FlatImageButton::sizeHint() const {
  const int height = std::max(imageSize_, fontMetrics().height()) + 2 * kMargin;
  return {widthFor(fontMetrics(), text()), height};
}

void FlatImageButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colours = palette();
  const bool sunken = isDown() || isChecked();
  const bool hot = isEnabled() && underMouse();

  // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's size, so the
  // right and bottom edges would be cut off without this.
  QRect frame = rect().adjusted(0, 0, -1, -1);
  if (hot && !sunken) painter.fillRect(rect(), colours.color(QPalette::Light));
  if (sunken) {
    painter.fillRect(rect(), colours.color(QPalette::Midlight));
    painter.setPen(colours.color(QPalette::Dark));
    painter.drawLine(frame.topLeft(), frame.topRight());
    painter.drawLine(frame.topLeft(), frame.bottomLeft());
    painter.setPen(colours.color(QPalette::Light));
    painter.drawLine(frame.bottomLeft(), frame.bottomRight());
    painter.drawLine(frame.topRight(), frame.bottomRight());
  } else {
    // The light frame of a flat button; a little stronger under the mouse.
    painter.setPen(hot ? colours.color(QPalette::Mid) : colours.color(QPalette::Midlight));
    painter.drawRect(frame);
  }

  const int contentWidth = imageSize_ + kImageSpacing + captionWidth();
  const int shift = sunken ? 1 : 0;
  // In a width of 100, an image of 16 and a caption of 50 make a block of 74, which starts at 13,
  // or at 14 while sunken.
  const int left = (width() - contentWidth) / 2 + shift;
  const int imageTop = (height() - imageSize_) / 2 + shift;
  const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
  icon().paint(&painter, QRect(left, imageTop, imageSize_, imageSize_), Qt::AlignCenter, mode);

  const QRect captionRect(left + imageSize_ + kImageSpacing, shift, captionWidth() + 1, height());
  // Both flags take the ampersand out of the drawn text; the style only decides whether the letter
  // is underlined.
  const int mnemonic = style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, this)
                           ? Qt::TextShowMnemonic
                           : Qt::TextHideMnemonic;
  style()->drawItemText(&painter, captionRect, Qt::AlignLeft | Qt::AlignVCenter | mnemonic, colours,
                        isEnabled(), text(), QPalette::ButtonText);
}

}  // namespace quillpress
