#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace quillpress {

// Text of the engine (bytes in the system's code page) for display, and back.
inline QString ToQString(std::string_view bytes) {
  return QString::fromLocal8Bit(bytes.data(), qsizetype(bytes.size()));
}
inline std::string FromQString(const QString& text) {
  return text.toLocal8Bit().toStdString();
}

}  // namespace quillpress
