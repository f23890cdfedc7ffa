#include "ui/win32/path_text.h"

namespace quillpress {

namespace {

int WidthOf(HDC dc, const std::string& text) {
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

}  // namespace

std::string ShortenPath(HDC dc, const std::string& path, int width) {
  if (WidthOf(dc, path) <= width) return path;
  // DrawText's shortening can come out a few pixels wider than it was asked for (its own
  // measure and the drawn glyphs differ at some sizes): ask again a little narrower until the
  // result fits.
  std::string shortened;
  for (int room = width; room > 0; room -= 2) {
    shortened = path;
    shortened.append(4, '\0');  // DT_MODIFYSTRING may add up to four characters
    RECT area{0, 0, room, 1000};
    DrawTextA(dc, shortened.data(), static_cast<int>(path.size()), &area,
              DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS | DT_MODIFYSTRING | DT_CALCRECT);
    shortened.resize(shortened.find('\0'));
    if (WidthOf(dc, shortened) <= width) break;
  }
  return shortened;
}

}  // namespace quillpress
