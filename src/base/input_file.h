#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "base/mapped_window.h"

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

  // Whether view() works: the bytes can be read where they are, without a copy.
  virtual bool viewable() const { return false; }
  // The bytes at `offset`, up to `n` of them (fewer only at the end), valid until the next call;
  // only when viewable(). Throws std::system_error, FileChangedError() when they are gone.
  virtual std::string_view view(std::uint64_t offset, std::size_t n);

  // Another viewable source over the same bytes, with views of its own, for reading them on
  // another thread; null when there is none. It must not outlive this one.
  virtual std::unique_ptr<ByteSource> twin() { return nullptr; }
};

// A regular file opened for reading; on Windows others may read it meanwhile but not write it.
// Where the system can, its bytes are viewed where the system keeps them (see MappedWindow).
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
  bool viewable() const override { return window_ != nullptr; }
  std::string_view view(std::uint64_t offset, std::size_t n) override;
  std::unique_ptr<ByteSource> twin() override;

  std::uint64_t size() const { return size_; }
  // Throws FileChangedError() when the file's size or modification time differ from when it was
  // opened.
  void throwIfChanged() const;

 private:
  // A twin of `original`: the same descriptor, which the original keeps.
  explicit InputFile(const InputFile& original, std::unique_ptr<MappedWindow> window);

  int fd_ = -1;
  bool ownsFd_ = true;
  std::uint64_t size_ = 0;
  long long modified_ = 0;
  std::uint64_t position_ = 0;
  std::unique_ptr<MappedWindow> window_;
};

// Bytes in memory as a source; the bytes must outlive it. It can be read as a file is read where
// files are mapped (`viewable`) or where they are not.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes, bool viewable = false)
      : bytes_(bytes), viewable_(viewable) {}
  std::size_t read(char* to, std::size_t n) override;
  void seek(std::uint64_t offset) override;
  void readAt(std::uint64_t offset, char* to, std::size_t n) override;
  bool viewable() const override { return viewable_; }
  std::string_view view(std::uint64_t offset, std::size_t n) override;
  std::unique_ptr<ByteSource> twin() override;

 private:
  std::string_view bytes_;
  bool viewable_;
  std::size_t position_ = 0;
};

}  // namespace quillpress
