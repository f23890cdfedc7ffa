#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace quillpress {

// The error of an input that changed while it was being read: it grew, shrank or was rewritten.
// Its message is "The file changed while it was being read".
std::error_code FileChangedError();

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
// throwIfChanged() tells whether its size or modification time moved since it was opened.
class InputFile : public ByteSource {
 public:
  // Throws std::system_error: the system's error, EISDIR for a folder, EINVAL for anything else
  // that is no regular file (a pipe or a device could block or never end).
  explicit InputFile(const std::string& path);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::size_t read(char* to, std::size_t n) override;
  void seek(std::uint64_t offset) override;
  void readAt(std::uint64_t offset, char* to, std::size_t n) override;

  std::uint64_t size() const { return size_; }
  // Throws FileChangedError() when the file's size or modification time differ from when it was
  // opened.
  void throwIfChanged() const;

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  long long modified_ = 0;
  std::uint64_t position_ = 0;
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
