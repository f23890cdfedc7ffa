#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "base/file_facts.h"

namespace quillpress {

struct FreeBytes {
  void operator()(char* bytes) const noexcept;
};

// A file's bytes, read whole. Moving it never moves the bytes, so views into it stay valid.
struct FileBytes {
  std::unique_ptr<char[], FreeBytes> data;
  std::size_t size = 0;
  std::string_view view() const { return {data.get(), size}; }

  // Room for `capacity` bytes (contents undefined, size 0). Large buffers are laid out so the
  // system can back them with huge pages: far fewer page faults when a big file is read.
  static FileBytes Allocate(std::size_t capacity);
};

// Reads a whole file. Throws std::system_error with the system's error number when the file
// cannot be opened or read (a directory, for one, fails to read), EFBIG when it holds more than
// `limit` bytes.
FileBytes ReadWholeFile(const std::string& path, std::size_t limit = SIZE_MAX);

// Whether `path` names an existing regular file (not a directory).
bool IsRegularFile(const std::string& path);

// Whether anything exists at `path`.
bool PathExists(const std::string& path);

// Writes a file whole or not at all: the bytes go to a temporary file beside the target, which
// replaces the target only on commit(). Dropping the writer before commit(), or any failure,
// removes the temporary file and leaves an existing target untouched. On Linux the temporary file
// has no name until commit(), so a killed process leaves nothing; elsewhere see temporary_files.h.
//
// Only a regular file, or a symbolic link to one, is replaced (see ThrowUnlessReplaceable in
// file_facts.h): a folder, a device, a pipe, a socket or a link to nothing is refused, and so is a
// target that nobody may write to (EACCES). A replaced target keeps its permission bits; a new
// one has the usual mode, 0666 less the umask. Every failure throws std::system_error with the
// system's error number.
class AtomicFileWriter {
 public:
  enum class Durability { kNoSync, kSync };

  explicit AtomicFileWriter(std::string target, Durability durability = Durability::kNoSync);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Appends `bytes` to the file, straight: its callers hand it whole documents or a buffer's
  // worth at a time (OutputDocument gathers paragraphs in its own), so a buffer here would only
  // copy them again. On failure discards the temporary file and throws.
  void write(std::string_view bytes);
  // Optionally syncs, and renames the temporary file over the target, as `may` allows:
  // what stands there and may not be replaced stays, and the error is DocumentConflictError
  // (kAppeared when nothing was to be there, kReplacedSinceAsked when another file is).
  void commit(const MayReplace& may = MayReplace::Anything());

  const std::string& target() const { return target_; }

 private:
  void discard() noexcept;

  std::string target_;
  std::string folder_;     // the target's folder, "" for the current one, or a shorter path to it
  int folderHandle_ = -1;  // what keeps that shorter path valid, when there is one
  std::string place_;      // the target's path from folder_
  std::string temporary_;  // the temporary file's name, while it has one
  bool unnamed_ = false;   // the temporary file was created without a name
  Durability durability_;
  int fd_ = -1;
};

// Writes `bytes` to `path` whole or not at all (see AtomicFileWriter).
void WriteWholeFile(
    const std::string& path, std::string_view bytes,
    AtomicFileWriter::Durability durability = AtomicFileWriter::Durability::kNoSync);

}  // namespace quillpress
