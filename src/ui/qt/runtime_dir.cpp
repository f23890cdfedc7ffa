#include "ui/qt/runtime_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace quillpress {

namespace {

// A folder, not a link, of this user, that nobody else may enter.
bool IsPrivateFolder(const std::string& path) {
  struct stat facts {};
  return ::lstat(path.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode) &&
         facts.st_uid == ::geteuid() && (facts.st_mode & 0777) == 0700;
}

}  // namespace

void ProvideRuntimeDir() {
  const char* set = std::getenv("XDG_RUNTIME_DIR");
  if (set != nullptr && *set != '\0') return;
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
  std::string folder = base + "/runtime-" + std::to_string(::geteuid());
  ::mkdir(folder.c_str(), 0700);
  if (!IsPrivateFolder(folder)) {
    // Somebody else's, or a link: one of our own, made fresh.
    std::string pattern = base + "/runtime-" + std::to_string(::geteuid()) + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;
    folder = pattern;
  }
  ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

}  // namespace quillpress
