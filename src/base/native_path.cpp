/*
 * Converts paths between the program's UTF-8 and the system's own form. On Windows every
 * conversion goes through UTF-16, and long paths can also be made absolute; elsewhere the bytes
 * pass through unchanged.
 */
#include "base/native_path.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace quillpress {

#ifdef _WIN32

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  // With no output buffer the call only counts: the two bytes of "é" give 1.
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::wstring WidePath(std::string_view utf8) {
  std::wstring wide = Widen(utf8);
  // CreateDirectory's limit is the lowest: MAX_PATH less room for an 8.3 name.
  constexpr std::size_t kClassicLimit = MAX_PATH - 12;
  // MAX_PATH is 260, so 247 characters return here and 248 go on.
  if (wide.size() < kClassicLimit || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  // The first call's size counts the terminating null, this length does not, so a length that
  // reaches size means the path did not fit.
  if (length == 0 || length >= size) return wide;
  full.resize(length);
  // "\\server\share\..." becomes "\\?\UNC\server\share\...".
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  // The prefix turns off the system's handling of ".." and forward slashes, so GetFullPathNameW
  // must resolve them first.
  return L"\\\\?\\" + full;
}

std::filesystem::path NativePath(std::string_view utf8) {
  return std::filesystem::path(Widen(utf8));
}

std::string Utf8Path(const std::filesystem::path& path) {
  return Narrow(path.native());
}

#else

std::filesystem::path NativePath(std::string_view utf8) {
  return std::filesystem::path(std::string(utf8));
}

std::string Utf8Path(const std::filesystem::path& path) {
  return path.native();
}

#endif

}  // namespace quillpress
