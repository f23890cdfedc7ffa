/*
 * Supplies the install prefixes compiled in and matches a folder against such a list, the first
 * match winning.
 */
#include "base/installed_layout.h"

#include <filesystem>

#include "base/build_info.h"
#include "base/file_facts.h"

namespace quillpress {

std::vector<std::string> BuiltInstallPrefixes() {
#ifdef _WIN32
  return {};
#else
  return {std::begin(kInstallPrefixes), std::end(kInstallPrefixes)};
#endif
}

std::string InstalledPrefix(const std::string& folder, const std::vector<std::string>& prefixes) {
  for (const std::string& prefix : prefixes) {
    const std::string programFolder = (std::filesystem::path(prefix) / kProgramFolder).string();
    // An empty prefix would leave a relative program folder, looked up from the current directory;
    // an empty `folder` stands for that directory itself.
    if (!prefix.empty() && SameFile(folder.empty() ? "." : folder, programFolder)) return prefix;
  }
  return {};
}

}  // namespace quillpress
