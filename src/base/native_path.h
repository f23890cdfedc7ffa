#pragma once

// Paths inside the program are UTF-8 on every system. These give them to the system's own calls:
// the C++ library's paths everywhere, and on Windows the UTF-16 of the wide calls, which alone
// reach every name (the narrow calls know only the ANSI code page) and every length.

#include <filesystem>
#include <string>
#include <string_view>

namespace quillpress {

// A UTF-8 path as the C++ library's path, and back (on Windows the library would read a narrow
// string in the ANSI code page).
std::filesystem::path NativePath(std::string_view utf8);
std::string Utf8Path(const std::filesystem::path& path);

#ifdef _WIN32
// UTF-8 and UTF-16 both ways; a byte that starts no well-formed character becomes U+FFFD.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);
// A path for the wide file calls: a path too long for the classic limit (MAX_PATH) is made
// absolute and given the "\\?\" prefix, with which the calls take up to 32767 characters on every
// Windows, whatever the system's long-path setting.
std::wstring WidePath(std::string_view utf8);
#endif

}  // namespace quillpress
