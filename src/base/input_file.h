#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "base/file_facts.h"
#include "base/fingerprint.h"
#include "base/utf8.h"

namespace quillpress {

// The error of an input that changed while it was being read: it grew, shrank or was rewritten.
// Its message is "The file changed while it was being read".
std::error_code FileChangedError();

// The error of a file that says it is empty but has bytes (as those of /proc and /sys do): its
// end cannot be told in advance. Its message is "The size of the file is not known".
std::error_code UnknownSizeError();

// The error of a file that holds a NUL character, which no text does. Its message is "The file is
// not a text file: it holds a NUL character".
std::error_code NotTextError();

// Bytes read in order, with a way back to an earlier place: what a line reader needs.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `n` bytes at the current position; 0 only at the end. Throws std::system_error.
  virtual std::size_t read(char* to, std::size_t n) = 0;
  // Moves the current position.
  virtual void seek(std::uint64_t offset) = 0;
  // Reads exactly `n` bytes at `offset`, leaving the current position alone. Throws
  // std::system_error, FileChangedError() when the bytes are no longer there.
  virtual void readAt(std::uint64_t offset, char* to, std::size_t n) = 0;
};

// A regular file opened for reading, read with plain reads; on Windows others may read it
// meanwhile but not write it.
//
// Reading stops at the size the file had when it was opened, so a file that another program
// keeps appending to still has an end. A file that ends sooner throws FileChangedError(), and
// throwIfChanged() tells whether its size, times or identity moved since it was opened (a file that
// ends sooner while they stay, as those of /sys do, throws UnknownSizeError()). The bytes
// read may be fingerprinted as they are read, so that two readings can be compared even where a
// change leaves the times alone (a write through a shared mapping already written to), and
// checked for UTF-8.
class InputFile : public ByteSource {
 public:
  // Throws std::system_error: the system's error, EISDIR for a folder, EINVAL for anything else
  // that is no regular file (a pipe or a device could block or never end), UnknownSizeError()
  // for a file that says it is empty but is not.
  explicit InputFile(const std::string& path);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::size_t read(char* to, std::size_t n) override;
  void seek(std::uint64_t offset) override;
  void readAt(std::uint64_t offset, char* to, std::size_t n) override;

  std::uint64_t size() const { return size_; }
  // Throws FileChangedError() when the file's size, modification or change time or identity
  // differ from when it was opened.
  void throwIfChanged() const;
  // Starts a fingerprint of the bytes from `offset` on, each taken once, in order, as read()
  // passes over them for the first time since (a reading that goes back over some takes them
  // again only past where it had been).
  void fingerprintFrom(std::uint64_t offset);
  // The fingerprint of the bytes taken since fingerprintFrom.
  std::uint64_t fingerprint() const { return fingerprint_.value(); }
  // Feeds the bytes from `offset` on to `check` (null: to none) in the same way, each once and in
  // order, as one text; once the check finds a fault, it is fed no more.
  void checkUtf8From(std::uint64_t offset, Utf8Check* check);
  // Looks at the bytes from `offset` on in the same way, each once and in order, and throws
  // NotTextError() at the first NUL byte among them (kNowhere: at none).
  void refuseNulFrom(std::uint64_t offset) { nulCheckedTo_ = offset; }
  // A second, fingerprint-only reading of the bytes from `offset` to the end: the fingerprint of
  // the bytes there now, read through the caller's `room` of `n` bytes (one it has already, whose
  // pages are in memory, so that the reading needs no more). Throws as readAt() does.
  std::uint64_t fingerprintAgain(std::uint64_t offset, char* room, std::size_t n);

  static constexpr std::uint64_t kNowhere = ~std::uint64_t{0};

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  FileStamp stamp_;
  std::uint64_t position_ = 0;
  // The error of a file that ends before its size: it changed, unless its size, times and
  // identity are as they were, which is a file whose size tells nothing (those of /sys).
  [[noreturn]] void throwEndedEarly() const;

  // Where the bytes fingerprinted, those checked for UTF-8 and those checked for NUL end: nowhere
  // until asked.
  Fingerprint fingerprint_;
  std::uint64_t fingerprintedTo_ = kNowhere;
  Utf8Check* check_ = nullptr;
  std::uint64_t checkedTo_ = kNowhere;
  std::uint64_t nulCheckedTo_ = kNowhere;
};

// Bytes in memory as a source; the bytes must outlive it.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t read(char* to, std::size_t n) override;
  void seek(std::uint64_t offset) override;
  void readAt(std::uint64_t offset, char* to, std::size_t n) override;

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

}  // namespace quillpress
