#include "ui/qt/window_font.h"

#include <QFontDatabase>
#include <QStringList>

namespace quillpress {

namespace {

// Families close to MS Sans Serif in shape and width, best first: the control table's places and
// sizes are measured in its 8-point face. "Sans Serif" is the system's generic sans, which always
// exists.
const QStringList& FallbackFamilies() {
  static const QStringList families = {
      QStringLiteral("Microsoft Sans Serif"),
      QStringLiteral("Tahoma"),
      QStringLiteral("Arial"),
      QStringLiteral("Liberation Sans"),
      QStringLiteral("Nimbus Sans"),
      QStringLiteral("Helvetica"),
      QStringLiteral("DejaVu Sans Condensed"),
      QStringLiteral("DejaVu Sans"),
      QStringLiteral("Sans Serif"),
  };
  return families;
}

// 11 pixels is what 8 points make on a 96-dpi screen.
constexpr int kLargestPixelSize = 11;
constexpr int kSmallestPixelSize = 8;

}  // namespace

QFont ChooseWindowFont(const std::function<bool(const QFont&)>& fits) {
  if (QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif"))) {
    QFont designed(QStringLiteral("MS Sans Serif"));
    designed.setPointSize(8);
    if (fits(designed)) return designed;
  }
  for (int pixels = kLargestPixelSize; pixels >= kSmallestPixelSize; --pixels) {
    for (const QString& family : FallbackFamilies()) {
      if (family != QStringLiteral("Sans Serif") && !QFontDatabase::hasFamily(family)) continue;
      QFont candidate(family);
      candidate.setPixelSize(pixels);
      if (fits(candidate)) return candidate;
    }
  }
  QFont smallest(QStringLiteral("Sans Serif"));
  smallest.setPixelSize(kSmallestPixelSize);
  return smallest;
}

}  // namespace quillpress
