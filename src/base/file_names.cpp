/*
 * Splits paths by text alone, without asking the file system; the three public functions on paths
 * share one search for the start of the file name.
 */
#include "base/file_names.h"

namespace quillpress {

bool IsPathSeparator(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/' || c == ':';
#else
  return c == '/';
#endif
}

namespace {

// Index just past the last separator: where the file-name part starts.
std::size_t FileNameStart(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsPathSeparator(path[i - 1])) return i;
  }
  return 0;
}

}  // namespace

std::string FileNamePart(std::string_view path) {
  return std::string(path.substr(FileNameStart(path)));
}

std::string DirectoryPart(std::string_view path) {
  return std::string(path.substr(0, FileNameStart(path)));
}

std::string ChangeExtension(std::string_view path, std::string_view extension) {
  const std::size_t nameStart = FileNameStart(path);
  // The search covers the whole path, so a full stop in a folder's name must be ruled out: in
  // "a.b/README" it is at 1, before the name's start at 4, and all 10 characters are kept.
  const std::size_t dot = path.rfind('.');
  const std::size_t keep = (dot != std::string_view::npos && dot >= nameStart) ? dot : path.size();
  std::string result;
  result.reserve(keep + extension.size());
  result.append(path.substr(0, keep));
  result.append(extension);
  return result;
}

}  // namespace quillpress
