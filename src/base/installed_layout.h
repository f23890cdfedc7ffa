#pragma once

#include <string>
#include <vector>

namespace quillpress {

// The prefixes an installed copy of the program may be in, fixed when it was built (CMake's
// install prefix and the Debian package's); none on Windows, where a copy is judged by the rights
// of its folder. What stands in a folder above the program never makes it an installed one.
std::vector<std::string> BuiltInstallPrefixes();

// The one of `prefixes` whose program folder (<prefix>/bin) is `folder`, the same folder by
// identity however it is spelled; empty when there is none.
std::string InstalledPrefix(const std::string& folder, const std::vector<std::string>& prefixes);

}  // namespace quillpress
