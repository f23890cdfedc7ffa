#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quillpress {

// A read-only window onto part of a file, mapped into memory, that can move along the file: the
// input's bytes are then read where the system keeps them, with no copy into a buffer of ours.
//
// A mapped file that another program cuts short would end the process with SIGBUS at the first
// access to a page past its new end. A window survives that: such a page reads as zeros instead,
// and lost() turns true for good, so that the reader can report the file as changed.
class MappedWindow {
 public:
  // A window onto the open file `fd` of `size` bytes, or null where files are not mapped (on
  // Windows, an empty file, a file system that cannot map it, or too many windows at once).
  static std::unique_ptr<MappedWindow> Open(int fd, std::uint64_t size);
  ~MappedWindow();
  MappedWindow(const MappedWindow&) = delete;
  MappedWindow& operator=(const MappedWindow&) = delete;

  // The `n` bytes at `offset` (both within the file's size), valid until the next call. The window
  // moves when they lie outside it; it spans a few megabytes, so moves are rare. Throws
  // std::system_error when the system cannot map them.
  const char* at(std::uint64_t offset, std::size_t n);

  // Whether a page of the file was gone when it was read: the file was cut short meanwhile.
  bool lost() const;

 private:
  MappedWindow(int fd, std::uint64_t size, int slot);
  void map(std::uint64_t offset, std::size_t n);
  void unmap();

  int fd_;
  std::uint64_t size_;
  int slot_;                 // this window's entry among the ones the SIGBUS handler knows
  char* base_ = nullptr;     // the mapping
  std::size_t span_ = 0;     // its length
  std::uint64_t start_ = 0;  // the file offset at base_
};

}  // namespace quillpress
