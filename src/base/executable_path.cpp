/*
 * Asks the system for the running program's path, with a different call on each platform, and
 * gives an empty string rather than a path cut short.
 */
#include "base/executable_path.h"

#include "base/file_names.h"
#include "base/native_path.h"

#ifdef _WIN32
#include <windows.h>
#elif defined(__APPLE__)
#include <mach-o/dyld.h>
#include <climits>
#include <cstdlib>
#else
#include <unistd.h>
#include <climits>
#endif

namespace quillpress {

std::string ExecutablePath() {
#ifdef _WIN32
  // The longest path the wide calls take.
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // A path that does not fit gives the full buffer size, 32768, so only a smaller length means a
  // whole path.
  if (length == 0 || length >= path.size()) return {};
  path.resize(length);
  return Narrow(path);
#elif defined(__APPLE__)
  char raw[PATH_MAX];
  uint32_t size = sizeof raw;
  if (_NSGetExecutablePath(raw, &size) != 0) return {};
  char resolved[PATH_MAX];
  return realpath(raw, resolved) ? std::string(resolved) : std::string(raw);
#else
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
  // readlink cuts a long path without an error and adds no terminator, so a result that fills the
  // buffer counts as a failure.
  return (length <= 0 || static_cast<std::size_t>(length) >= sizeof path)
             ? std::string()
             : std::string(path, static_cast<std::size_t>(length));
#endif
}

std::string ExecutableTwin(const std::string& extension) {
  return ChangeExtension(ExecutablePath(), extension);
}

}  // namespace quillpress
