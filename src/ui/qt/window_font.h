#pragma once

#include <QFont>
#include <functional>

namespace quillpress {

// How much the window's fixed layout, designed for an 8-point font, grows with the desktop's font:
// the desktop font's point size over 8, never below 1, so that a large-text desktop gets a window
// as large as its text, as a high-resolution screen does through its scale.
double LayoutScale(const QFont& desktopFont);

// The window's font for the layout grown by `scale`: "MS Sans Serif" at 8 points times `scale`
// where the system has it and every caption fits (`fits` tells); otherwise the first of a few
// compact sans families, at the largest pixel size from 11 times `scale` down to 8 times `scale`,
// with which every caption fits. When nothing fits, the smallest size tried.
QFont ChooseWindowFont(double scale, const std::function<bool(const QFont&)>& fits);

}  // namespace quillpress
