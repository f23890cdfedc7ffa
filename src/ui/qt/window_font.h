#pragma once

#include <QFont>
#include <functional>

namespace quillpress {

// The window's font: "MS Sans Serif" at 8 points where the system has it and every caption fits
// (`fits` tells); otherwise the first of a few compact sans families, at the largest pixel size
// from 11 down, with which every caption fits. When nothing fits, the smallest size tried.
QFont ChooseWindowFont(const std::function<bool(const QFont&)>& fits);

}  // namespace quillpress
