#include "ui/win32/path_text.h"

#include "base/native_path.h"

namespace quillpress {

namespace {

int WidthOf(HDC dc, const std::wstring& text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

}  // namespace

// Shortened in UTF-16, so that no character is cut in two.
std::string ShortenPath(HDC dc, const std::string& path, int width) {
  const std::wstring whole = Widen(path);
  if (WidthOf(dc, whole) <= width) return path;
  // DrawText's shortening can come out a few pixels wider than it was asked for (its own
  // measure and the drawn glyphs differ at some sizes): ask again a little narrower until the
  // result fits.
  std::wstring shortened;
  for (int room = width; room > 0; room -= 2) {
    shortened = whole;
    shortened.append(4, L'\0');  // DT_MODIFYSTRING may add up to four characters
    RECT area{0, 0, room, 1000};
    DrawTextW(dc, shortened.data(), static_cast<int>(whole.size()), &area,
              DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS | DT_MODIFYSTRING | DT_CALCRECT);
    shortened.resize(shortened.find(L'\0'));
    if (WidthOf(dc, shortened) <= width) break;
  }
  return Narrow(shortened);
}

}  // namespace quillpress
