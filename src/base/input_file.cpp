/*
 * Reads input from a file or from memory, and watches that a file stays the same and holds no NUL
 * while it is read. InputFile keeps the stamp and size found on opening. Its read() passes newly
 * reached bytes to the NUL search, the fingerprint and the UTF-8 check, each with its own mark of
 * how far it has got, so bytes read again after a seek are not taken twice. fingerprintAgain()
 * computes a second fingerprint by positioned reads, and throwIfChanged() compares stamps.
 * MemorySource offers read, seek and readAt over bytes in memory.
 */
#include "base/input_file.h"

#include <algorithm>
#include <cstring>

#include "base/nul_search.h"
#include "base/platform_io.h"

namespace quillpress {

using namespace sys;

namespace {

class FileChangedCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "quillpress.input"; }
  std::string message(int code) const override {
    switch (code) {
      case kUnknownSize:
        return "The size of the file is not known";
      case kNotText:
        return "The file is not a text file: it holds a NUL character";
      default:
        return "The file changed while it was being read";
    }
  }
  static constexpr int kChanged = 1;
  static constexpr int kUnknownSize = 2;
  static constexpr int kNotText = 3;
};

// Error codes compare their categories by address, so there must be one instance.
const FileChangedCategory& InputCategory() {
  static const FileChangedCategory category;
  return category;
}

// What of `st` tells one state of the file from another. Windows keeps no change time here, and
// others cannot write the file while it is open for reading there.
FileStamp StampOfStat(const StatBuf& st) {
  FileStamp stamp;
  stamp.size = static_cast<std::uint64_t>(st.size);
  stamp.modified = st.modified;
  stamp.device = st.device;
  stamp.file = st.file;
  stamp.changed = st.changed;
  return stamp;
}

[[noreturn]] void ThrowChanged() {
  throw std::system_error(FileChangedError());
}

// The bytes of a read at `to`, of the source's bytes from `from` to `end`, that lie past `taken`,
// where a pass over the source has got to: none unless the read starts at or before it and
// reaches past it. Moves `taken` to the read's end.
std::string_view TakeFresh(const char* to, std::uint64_t from, std::uint64_t end,
                           std::uint64_t& taken) {
  // With `taken` at 100, a read of 80 to 150 yields its last 50 bytes and moves the mark to 150. A
  // read starting at 120 yields nothing and leaves the mark, since 100 to 120 would be skipped.
  if (from > taken || end <= taken) return {};
  const std::string_view fresh(to + (taken - from), static_cast<std::size_t>(end - taken));
  taken = end;
  return fresh;
}

}  // namespace

std::error_code FileChangedError() {
  return {FileChangedCategory::kChanged, InputCategory()};
}

std::error_code UnknownSizeError() {
  return {FileChangedCategory::kUnknownSize, InputCategory()};
}

std::error_code NotTextError() {
  return {FileChangedCategory::kNotText, InputCategory()};
}

InputFile::InputFile(const std::string& path) {
  StatBuf st{};
  fd_ = OpenRegularFile(path, st);
  size_ = static_cast<std::uint64_t>(st.size);
  stamp_ = StampOfStat(st);
  // A file of /proc or /sys says it is empty whatever it holds: reading it as empty would make an
  // empty document of it.
  char first = 0;
  if (size_ == 0 && ReadAt(fd_, &first, 1, 0) > 0) {
    StatBuf now{};
    const bool grew = StatFd(fd_, &now) == 0 && now.size != 0;
    // The destructor does not run when a constructor throws, so the descriptor is closed here.
    CloseFd(fd_);
    throw std::system_error(grew ? FileChangedError() : UnknownSizeError(), path);
  }
#if defined(POSIX_FADV_SEQUENTIAL)
  (void)::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

InputFile::~InputFile() {
  CloseFd(fd_);
}

std::size_t InputFile::read(char* to, std::size_t n) {
  // Bytes appended after opening are never returned. The subtraction is unsigned, so position_
  // must not lie past size_.
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - position_));
  while (n > 0) {
    const long long got = ReadSome(fd_, to, n);
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowLastError("read");
    }
    if (got == 0) throwEndedEarly();
    const std::uint64_t end = position_ + static_cast<std::uint64_t>(got);
    if (const std::string_view fresh = TakeFresh(to, position_, end, nulCheckedTo_);
        HoldsNul(fresh.data(), fresh.size())) {
      throw std::system_error(NotTextError());
    }
    if (const std::string_view fresh = TakeFresh(to, position_, end, fingerprintedTo_);
        !fresh.empty()) {
      fingerprint_.add(fresh.data(), fresh.size());
    }
    if (check_ != nullptr) {
      check_->feed(TakeFresh(to, position_, end, checkedTo_), false);
      // A broken check is let go, and later reads no longer feed it.
      if (check_->broken()) check_ = nullptr;
    }
    position_ = end;
    // One successful read is enough, so the count may be less than asked for.
    return static_cast<std::size_t>(got);
  }
  return 0;
}

// The three marks stay where they are, which is what lets a second pass go unchecked.
void InputFile::seek(std::uint64_t offset) {
  if (SeekFd(fd_, static_cast<long long>(offset)) < 0) ThrowLastError("seek");
  position_ = offset;
}

// Call this before reading the byte at `offset`: a read that starts past the mark adds nothing.
void InputFile::fingerprintFrom(std::uint64_t offset) {
  fingerprint_.reset();
  fingerprintedTo_ = offset;
}

// The check is kept by pointer between reads, so it must outlive them; null turns checking off.
void InputFile::checkUtf8From(std::uint64_t offset, Utf8Check* check) {
  check_ = check;
  checkedTo_ = offset;
}

// Fills all `n` bytes or throws, and leaves position_ and the marks alone.
void InputFile::readAt(std::uint64_t offset, char* to, std::size_t n) {
  while (n > 0) {
    const long long got = ReadAt(fd_, to, n, static_cast<long long>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowLastError("read");
    }
    if (got == 0) throwEndedEarly();
    to += got;
    offset += static_cast<std::uint64_t>(got);
    n -= static_cast<std::size_t>(got);
  }
}

// `n` must not be zero, or the loop would not advance. With 250 bytes left and room for 100, the
// parts are 100, 100 and 50; the cuts do not affect the value.
std::uint64_t InputFile::fingerprintAgain(std::uint64_t offset, char* room, std::size_t n) {
  Fingerprint again;
  while (offset < size_) {
    const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset));
    readAt(offset, room, part);
    again.add(room, part);
    offset += part;
  }
  return again.value();
}

// If the stamp still matches, the size reported on opening was wrong; otherwise, or when stat
// fails, the file counts as changed.
void InputFile::throwEndedEarly() const {
  StatBuf st{};
  if (StatFd(fd_, &st) == 0 && StampOfStat(st) == stamp_) {
    throw std::system_error(UnknownSizeError());
  }
  ThrowChanged();
}

void InputFile::throwIfChanged() const {
  StatBuf st{};
  if (StatFd(fd_, &st) != 0) ThrowLastError("stat");
  if (!(StampOfStat(st) == stamp_)) ThrowChanged();
}

std::size_t MemorySource::read(char* to, std::size_t n) {
  // read() and seek() both keep position_ within the bytes, so this cannot wrap.
  n = std::min(n, bytes_.size() - position_);
  if (n > 0) std::memcpy(to, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

void MemorySource::seek(std::uint64_t offset) {
  position_ = static_cast<std::size_t>(std::min<std::uint64_t>(offset, bytes_.size()));
}

void MemorySource::readAt(std::uint64_t offset, char* to, std::size_t n) {
  // The first test keeps the subtraction from wrapping. With 10 bytes, offset 8 and n 5, only 2
  // are left, so it throws instead of copying fewer.
  if (offset > bytes_.size() || bytes_.size() - offset < n) ThrowChanged();
  if (n > 0) std::memcpy(to, bytes_.data() + offset, n);
}

}  // namespace quillpress
