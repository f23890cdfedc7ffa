#include "base/input_file.h"

#include <algorithm>
#include <cstring>

#include "base/platform_io.h"

namespace quillpress {

using namespace sys;

namespace {

class FileChangedCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "quillpress.input"; }
  std::string message(int) const override { return "The file changed while it was being read"; }
};

[[noreturn]] void ThrowChanged() {
  throw std::system_error(FileChangedError());
}

}  // namespace

std::error_code FileChangedError() {
  static const FileChangedCategory category;
  return {1, category};
}

InputFile::InputFile(const std::string& path) {
  StatBuf st{};
  fd_ = OpenRegularFile(path, st);
  size_ = static_cast<std::uint64_t>(st.st_size);
  modified_ = ModificationTime(st);
#if defined(POSIX_FADV_SEQUENTIAL)
  (void)::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

InputFile::~InputFile() {
  CloseFd(fd_);
}

std::size_t InputFile::read(char* to, std::size_t n) {
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - position_));
  while (n > 0) {
    const long long got = ReadSome(fd_, to, n);
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowLastError("read");
    }
    if (got == 0) ThrowChanged();  // shorter than when it was opened
    position_ += static_cast<std::uint64_t>(got);
    return static_cast<std::size_t>(got);
  }
  return 0;
}

void InputFile::seek(std::uint64_t offset) {
  if (SeekFd(fd_, static_cast<long long>(offset)) < 0) ThrowLastError("seek");
  position_ = offset;
}

void InputFile::readAt(std::uint64_t offset, char* to, std::size_t n) {
  while (n > 0) {
    const long long got = ReadAt(fd_, to, n, static_cast<long long>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowLastError("read");
    }
    if (got == 0) ThrowChanged();
    to += got;
    offset += static_cast<std::uint64_t>(got);
    n -= static_cast<std::size_t>(got);
  }
}

void InputFile::throwIfChanged() const {
  StatBuf st{};
  if (StatFd(fd_, &st) != 0) ThrowLastError("stat");
  if (static_cast<std::uint64_t>(st.st_size) != size_ || ModificationTime(st) != modified_) {
    ThrowChanged();
  }
}

std::size_t MemorySource::read(char* to, std::size_t n) {
  n = std::min(n, bytes_.size() - position_);
  if (n > 0) std::memcpy(to, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

void MemorySource::seek(std::uint64_t offset) {
  position_ = static_cast<std::size_t>(std::min<std::uint64_t>(offset, bytes_.size()));
}

void MemorySource::readAt(std::uint64_t offset, char* to, std::size_t n) {
  if (offset > bytes_.size() || bytes_.size() - offset < n) ThrowChanged();
  if (n > 0) std::memcpy(to, bytes_.data() + offset, n);
}

}  // namespace quillpress
