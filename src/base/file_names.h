#pragma once

#include <string>
#include <string_view>

namespace quillpress {

// Whether `c` separates the parts of a path: `/` on POSIX; `\`, `/` and `:` on Windows.
bool IsPathSeparator(char c);

// What follows the last separator ("dir/report.txt" -> "report.txt").
std::string FileNamePart(std::string_view path);

// Everything up to and including the last separator ("dir/report.txt" -> "dir/"); empty when the
// path has no separator.
std::string DirectoryPart(std::string_view path);

// Replaces everything from the last full stop of the file-name part on by `extension`, or
// appends `extension` when the file-name part has no full stop.
// ("a.b.txt", ".html") -> "a.b.html"; ("README", ".html") -> "README.html".
std::string ChangeExtension(std::string_view path, std::string_view extension);

}  // namespace quillpress
