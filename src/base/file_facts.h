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

// Whether two stamps are of one file (the same device and file number), whatever its state.
inline bool SameIdentity(const FileStamp& a, const FileStamp& b) {
  return a.device == b.device && a.file == b.file;
}

// Whether `a` and `b` name one existing file: the same identity, links followed; on Windows also
// the same path with letters folded for case (a file system that cannot tell them apart).
bool SameFile(const std::string& a, const std::string& b);

// Whether nobody but this process's user and root may change the file or folder at `path` (links
// followed): it belongs to one of them, and neither others nor its group may write to it (a group
// of the owner alone, as a user private group is, aside). False when it cannot be looked at. On
// Windows always true: the rights of a folder there are judged where the files are located.
bool OnlyOwnerMayChange(const std::string& path);

// Whether `path` itself is a symbolic link (one look, the link not followed).
bool IsSymbolicLink(const std::string& path);

// Whether the symbolic link `path` belongs to this process's user or to root, as the kernel's
// protected_symlinks wants of a link that is followed in a shared folder. True for what is no
// link; false when it cannot be looked at.
bool LinkOwnedByUserOrRoot(const std::string& path);

// What putting a new file in place of `target` may replace: whatever regular file is there (a
// settings file, rewritten by this program alone), nothing (a document nobody was asked about),
// or only the one file, by identity, that the user agreed to replace.
struct MayReplace {
  enum class Kind { kAnything, kNothing, kOnly };
  Kind kind = Kind::kAnything;
  FileStamp only;  // kOnly: the file that may be replaced
  static MayReplace Anything() { return {}; }
  static MayReplace Nothing() { return {Kind::kNothing, {}}; }
  static MayReplace Only(const FileStamp& file) { return {Kind::kOnly, file}; }
};

// Why a document was not put in place, each a std::error_code whose message says so.
enum class DocumentConflict {
  kAppeared = 1,        // a file of its name appeared while it was written
  kReplacedSinceAsked,  // the file the user agreed to replace is another one now
  kIsTheText,           // the document would be the text being converted
};
std::error_code DocumentConflictError(DocumentConflict conflict);

}  // namespace quillpress
