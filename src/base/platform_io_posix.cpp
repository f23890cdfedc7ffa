#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/platform_io.h"

namespace quillpress::sys {

namespace {

long long Nanoseconds(const struct timespec& time) {
  return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

// Nanoseconds, so that a rewrite within the same second still shows.
void Describe(const struct stat& from, StatBuf* st) {
  st->mode = from.st_mode;
  st->size = static_cast<long long>(from.st_size);
  st->modified = Nanoseconds(from.st_mtim);
  st->changed = Nanoseconds(from.st_ctim);
  st->device = static_cast<unsigned long long>(from.st_dev);
  st->file = static_cast<unsigned long long>(from.st_ino);
}

}  // namespace

int StatPath(const std::string& path, StatBuf* st) {
  struct stat from {};
  if (::stat(path.c_str(), &from) != 0) return -1;
  Describe(from, st);
  return 0;
}

int StatFd(int fd, StatBuf* st) {
  struct stat from {};
  if (::fstat(fd, &from) != 0) return -1;
  Describe(from, st);
  return 0;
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

// Non-blocking, so that opening a FIFO cannot hang; OpenRegularFile refuses it right after.
int OpenRead(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

long long ReadSome(int fd, char* to, std::size_t n) {
  return ::read(fd, to, n);
}

long long ReadAt(int fd, char* to, std::size_t n, long long offset) {
  return ::pread(fd, to, n, static_cast<off_t>(offset));
}

long long SeekFd(int fd, long long offset) {
  return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET);
}

long long WriteSome(int fd, const char* from, std::size_t n) {
  return ::write(fd, from, n);
}

int SyncFd(int fd) {
  return ::fsync(fd);
}

int CloseFd(int fd) {
  return ::close(fd);
}

int RemoveFile(const std::string& path) {
  return ::unlink(path.c_str());
}

int CreateExclusive(const std::string& path, int mode) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}

// Linux's O_TMPFILE. Naming goes through /proc, so that must be there.
int CreateUnnamed(const std::string& folder) {
#if defined(O_TMPFILE)
  if (::access("/proc/self/fd", X_OK) != 0) return -1;
  return ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
  (void)folder;
  return -1;
#endif
}

int NameUnnamed(int fd, const std::string& name) {
#if defined(O_TMPFILE)
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
#else
  (void)fd;
  (void)name;
  errno = ENOSYS;
  return -1;
#endif
}

void KeepMode(int fd, unsigned mode) {
  (void)::fchmod(fd, mode & 07777);
}

int RenameOnto(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str());
}

std::error_code LastError() {
  return {errno, std::generic_category()};
}

}  // namespace quillpress::sys
