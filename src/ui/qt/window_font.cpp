#include "ui/qt/window_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>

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

// The layout's design: 8 points, which make 11 pixels on a 96-dpi screen.
constexpr double kDesignedPoints = 8;
constexpr int kLargestPixelSize = 11;
constexpr int kSmallestPixelSize = 8;

int Scaled(int size, double scale) {
  return static_cast<int>(std::lround(size * scale));
}

}  // namespace

double LayoutScale(const QFont& desktopFont) {
  // A font set in pixels has no point size of its own: QFontInfo tells what it comes to.
  const double points =
      desktopFont.pointSizeF() > 0 ? desktopFont.pointSizeF() : QFontInfo(desktopFont).pointSizeF();
  return std::max(1.0, points / kDesignedPoints);
}

QFont ChooseWindowFont(double scale, const std::function<bool(const QFont&)>& fits) {
  if (QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif"))) {
    QFont designed(QStringLiteral("MS Sans Serif"));
    designed.setPointSizeF(kDesignedPoints * scale);
    if (fits(designed)) return designed;
  }
  const int smallest = Scaled(kSmallestPixelSize, scale);
  for (int pixels = Scaled(kLargestPixelSize, scale); pixels >= smallest; --pixels) {
    for (const QString& family : FallbackFamilies()) {
      if (family != QStringLiteral("Sans Serif") && !QFontDatabase::hasFamily(family)) continue;
      QFont candidate(family);
      candidate.setPixelSize(pixels);
      if (fits(candidate)) return candidate;
    }
  }
  QFont fallback(QStringLiteral("Sans Serif"));
  fallback.setPixelSize(smallest);
  return fallback;
}

}  // namespace quillpress
