#pragma once

#include <windows.h>

#include <string>

namespace quillpress {

// `path` as it fits into `width` pixels in the font selected into `dc`: whole when it fits, else
// with characters of its middle replaced by "...", so that the file's name stays in sight.
std::string ShortenPath(HDC dc, const std::string& path, int width);

}  // namespace quillpress
