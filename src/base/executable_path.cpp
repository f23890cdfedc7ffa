/*
 * Asks the operating system for the running program's path, with one branch per platform, and
 * derives the names of neighbouring files from it.
 */
#include "base/executable_path.h"

#include "base/file_names.h"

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
  char path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameA(nullptr, path, static_cast<DWORD>(sizeof path));
  // A length equal to the buffer size means the path was cut off, so it counts as failure.
  return (length == 0 || length >= sizeof path) ? std::string() : std::string(path, length);
#elif defined(__APPLE__)
  char raw[PATH_MAX];
  uint32_t size = sizeof raw;
  if (_NSGetExecutablePath(raw, &size) != 0) return {};
  char resolved[PATH_MAX];
  // If links cannot be resolved, the path as the loader gave it is still returned.
  return realpath(raw, resolved) ? std::string(resolved) : std::string(raw);
#else
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
  // readlink() adds no terminating zero and cuts silently, so the string is built from the length,
  // and a full buffer is rejected.
  return (length <= 0 || static_cast<std::size_t>(length) >= sizeof path)
             ? std::string()
             : std::string(path, static_cast<std::size_t>(length));
#endif
}

std::string ExecutableTwin(const std::string& extension) {
  return ChangeExtension(ExecutablePath(), extension);
}

}  // namespace quillpress
