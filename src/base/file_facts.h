#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

namespace quillpress {

// What stands at the place a file is about to be written to.
enum class TargetKind {
  kNothing,
  kRegular,
  kFolder,
  kDevice,
  kPipe,
  kSocket,
  kDanglingLink,
  kOther
};

struct TargetFacts {
  TargetKind kind = TargetKind::kNothing;
  unsigned mode = 0;  // a regular file's mode bits (of the file a link leads to)
};

// Looks at `path` and, when it is a symbolic link, at the file the link leads to. Nothing there
// (also a missing folder on the way) is kNothing; any other failure (a loop of links, no right
// to look) throws std::system_error with `path` as its text.
TargetFacts InspectTarget(const std::string& path);

// Throws std::system_error with `path` as its text unless what `facts` describe may be replaced
// by a new file: nothing, or a regular file (through a link or not) that the caller may write.
// A folder is EISDIR, a read-only file EACCES; a device, pipe, socket or a link to nothing is an
// error of its own whose message says what the file is.
void ThrowUnlessReplaceable(const std::string& path, const TargetFacts& facts);

// What tells one state of a file from another without reading it: which file it is, its size and
// its times. A replacement (a new file renamed into place) changes the identity; a rewrite in
// place changes the size or a time.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;  // where the system keeps such a time (not on Windows)
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file `path` names, links followed; nullopt when there is no such file or it
// cannot be looked at.
std::optional<FileStamp> StampOf(const std::string& path);

}  // namespace quillpress
