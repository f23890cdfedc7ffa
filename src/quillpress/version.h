#pragma once

namespace quillpress {

// The program's name and version as the window caption and --version show it.
inline constexpr char kVersionText[] = "quillpress v1.1";
// The file version of the executable's version record.
inline constexpr char kFileVersionText[] = "1.0.1.0";

}  // namespace quillpress
