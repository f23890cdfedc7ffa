#include "base/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>

#include "base/file_names.h"

#ifdef _WIN32
#include <io.h>
#include <share.h>
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quillpress {

namespace {

[[noreturn]] void ThrowErrno(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

#ifdef _WIN32
using StatBuf = struct _stat64;
int StatPath(const std::string& path, StatBuf* st) {
  return _stat64(path.c_str(), st);
}
int StatFd(int fd, StatBuf* st) {
  return _fstat64(fd, st);
}
// Others may read the file meanwhile, but not write it: the bytes read are one version of it.
int OpenRead(const std::string& path) {
  int fd = -1;
  return _sopen_s(&fd, path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYWR, 0) == 0 ? fd : -1;
}
long long ReadSome(int fd, char* to, std::size_t n) {
  return _read(fd, to, static_cast<unsigned>(n > 0x40000000 ? 0x40000000 : n));
}
long long WriteSome(int fd, const char* from, std::size_t n) {
  return _write(fd, from, static_cast<unsigned>(n > 0x40000000 ? 0x40000000 : n));
}
int CloseFd(int fd) {
  return _close(fd);
}
int SyncFd(int fd) {
  return _commit(fd);
}
int CreateExclusive(const std::string& path, int mode) {
  return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, mode);
}
int ReplaceFile(const std::string& from, const std::string& to) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return 0;
  }
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return -1;
}
bool IsDirectoryMode(unsigned mode) {
  return (mode & _S_IFDIR) != 0;
}
bool IsRegularMode(unsigned mode) {
  return (mode & _S_IFREG) != 0;
}
bool IsReadOnlyMode(const std::string& path, unsigned mode) {
  (void)mode;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}
void KeepMode(int, unsigned) {}
#else
using StatBuf = struct stat;
int StatPath(const std::string& path, StatBuf* st) {
  return ::stat(path.c_str(), st);
}
int StatFd(int fd, StatBuf* st) {
  return ::fstat(fd, st);
}
// Non-blocking, so that opening a FIFO cannot hang; ReadWholeFile refuses it right after.
int OpenRead(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}
long long ReadSome(int fd, char* to, std::size_t n) {
  return ::read(fd, to, n);
}
long long WriteSome(int fd, const char* from, std::size_t n) {
  return ::write(fd, from, n);
}
int CloseFd(int fd) {
  return ::close(fd);
}
int SyncFd(int fd) {
  return ::fsync(fd);
}
int CreateExclusive(const std::string& path, int mode) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}
int ReplaceFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str());
}
bool IsDirectoryMode(unsigned mode) {
  return S_ISDIR(mode);
}
bool IsRegularMode(unsigned mode) {
  return S_ISREG(mode);
}
// A target is read-only when the caller may not write it, or when it carries no write bit at
// all: the latter also holds for root, who passes every access check.
bool IsReadOnlyMode(const std::string& path, unsigned mode) {
  return (mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}
void KeepMode(int fd, unsigned mode) {
  (void)::fchmod(fd, mode & 07777);
}
#endif

}  // namespace

void FreeBytes::operator()(char* bytes) const noexcept {
  std::free(bytes);
}

FileBytes FileBytes::Allocate(std::size_t capacity) {
  const std::size_t wanted = capacity + 1;  // never zero
  void* memory = nullptr;
#ifndef _WIN32
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  if (wanted >= 2 * kHugePage) {
    const std::size_t rounded = (wanted + kHugePage - 1) / kHugePage * kHugePage;
    memory = std::aligned_alloc(kHugePage, rounded);
#ifdef MADV_HUGEPAGE
    if (memory != nullptr) ::madvise(memory, rounded, MADV_HUGEPAGE);
#endif
  }
#endif
  if (memory == nullptr) memory = std::malloc(wanted);
  if (memory == nullptr) throw std::bad_alloc();
  FileBytes bytes;
  bytes.data.reset(static_cast<char*>(memory));
  return bytes;
}

std::string SystemErrorText(int error) {
  return std::generic_category().message(error);
}

FileBytes ReadWholeFile(const std::string& path) {
  const int fd = OpenRead(path);
  if (fd < 0) ThrowErrno(errno, path);
  struct Closer {
    int fd;
    ~Closer() { CloseFd(fd); }
  } closer{fd};

  StatBuf st{};
  if (StatFd(fd, &st) != 0) ThrowErrno(errno, path);
  if (IsDirectoryMode(st.st_mode)) ThrowErrno(EISDIR, path);
  // Pipes and devices have no whole to read: they could block or never end.
  if (!IsRegularMode(st.st_mode)) ThrowErrno(EINVAL, path);
  // One byte more than the file's size: the read that finds the end needs room too, and must
  // not make the buffer grow.
  std::size_t room = static_cast<std::size_t>(st.st_size) + 1;
  try {
    FileBytes bytes = FileBytes::Allocate(room);
    while (true) {
      if (bytes.size == room) {
        // The file grew since: keep reading into a larger buffer.
        const std::size_t grown = room < 65536 ? 65536 : room * 2;
        FileBytes larger = FileBytes::Allocate(grown);
        std::memcpy(larger.data.get(), bytes.data.get(), bytes.size);
        larger.size = bytes.size;
        bytes = std::move(larger);
        room = grown;
      }
      const long long got = ReadSome(fd, bytes.data.get() + bytes.size, room - bytes.size);
      if (got < 0) {
        if (errno == EINTR) continue;
        ThrowErrno(errno, path);
      }
      if (got == 0) return bytes;
      bytes.size += static_cast<std::size_t>(got);
    }
  } catch (const std::bad_alloc&) {
    ThrowErrno(ENOMEM, path);
  }
}

bool IsRegularFile(const std::string& path) {
  StatBuf st{};
  return StatPath(path, &st) == 0 && IsRegularMode(st.st_mode);
}

bool PathExists(const std::string& path) {
  StatBuf st{};
  return StatPath(path, &st) == 0;
}

AtomicFileWriter::AtomicFileWriter(std::string target, Durability durability)
    : target_(std::move(target)), durability_(durability) {
  StatBuf st{};
  const bool exists = StatPath(target_, &st) == 0;
  if (exists && IsDirectoryMode(st.st_mode)) ThrowErrno(EISDIR, target_);
  if (exists && IsReadOnlyMode(target_, st.st_mode)) ThrowErrno(EACCES, target_);

  // A hidden, randomly named sibling: same folder, so the final rename stays on one file system.
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::string prefix = DirectoryPart(target_) + "." + FileNamePart(target_) + ".";
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%08llx.tmp",
                  static_cast<unsigned long long>(random() & 0xffffffffULL));
    temporary_ = prefix + suffix;
    fd_ = CreateExclusive(temporary_, 0666);
    if (fd_ < 0 && errno != EEXIST) ThrowErrno(errno, target_);
  }
  if (fd_ < 0) ThrowErrno(EEXIST, target_);
  if (exists) KeepMode(fd_, static_cast<unsigned>(st.st_mode));
  buffer_.reserve(kBufferSize);
}

AtomicFileWriter::~AtomicFileWriter() {
  discard();
}

void AtomicFileWriter::write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() <= kBufferSize) {
    buffer_.append(bytes);
    return;
  }
  flush();
  if (bytes.size() >= kBufferSize) {
    writeOut(bytes);
  } else {
    buffer_.append(bytes);
  }
}

void AtomicFileWriter::flush() {
  writeOut(buffer_);
  buffer_.clear();
}

void AtomicFileWriter::writeOut(std::string_view bytes) {
  if (fd_ < 0) ThrowErrno(EBADF, target_);
  const char* from = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const long long put = WriteSome(fd_, from, left);
    if (put < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      discard();
      ThrowErrno(error, target_);
    }
    from += put;
    left -= static_cast<std::size_t>(put);
  }
}

void AtomicFileWriter::commit() {
  if (fd_ < 0) ThrowErrno(EBADF, target_);
  flush();
  if (durability_ == Durability::kSync && SyncFd(fd_) != 0) {
    const int error = errno;
    discard();
    ThrowErrno(error, target_);
  }
  const int fd = fd_;
  fd_ = -1;
  if (CloseFd(fd) != 0) {
    const int error = errno;
    std::remove(temporary_.c_str());
    ThrowErrno(error, target_);
  }
  if (ReplaceFile(temporary_, target_) != 0) {
    const int error = errno;
    std::remove(temporary_.c_str());
    ThrowErrno(error, target_);
  }
  temporary_.clear();
}

void AtomicFileWriter::discard() noexcept {
  if (fd_ >= 0) {
    CloseFd(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    std::remove(temporary_.c_str());
    temporary_.clear();
  }
}

void WriteWholeFile(const std::string& path, std::string_view bytes,
                    AtomicFileWriter::Durability durability) {
  AtomicFileWriter writer(path, durability);
  writer.write(bytes);
  writer.commit();
}

}  // namespace quillpress
