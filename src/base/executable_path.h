#pragma once

#include <string>

namespace quillpress {

// The running executable's full, resolved path; empty when the system cannot tell.
std::string ExecutablePath();

// A file beside the executable named after it: ExecutablePath() with its extension changed to
// `extension` (".ini" for the settings file, ".ent" for the entity list).
std::string ExecutableTwin(const std::string& extension);

}  // namespace quillpress
