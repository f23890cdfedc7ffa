#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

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

std::string RoomyFolderPath(const std::string& folder, std::size_t room, int* handle) {
  *handle = -1;
  if (folder.size() + room < PATH_MAX || ::access("/proc/self/fd", X_OK) != 0) return folder;
  *handle = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (*handle < 0) return folder;
  return "/proc/self/fd/" + std::to_string(*handle) + "/";
}

void KeepMode(int fd, unsigned mode) {
  (void)::fchmod(fd, mode & 07777);
}

int RenameOnto(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str());
}

int RenameNoReplace(const std::string& from, const std::string& to) {
#if defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
  // A file system without it: a link, which never replaces, then the temporary name goes.
  if (::link(from.c_str(), to.c_str()) == 0) {
    (void)::unlink(from.c_str());
    return 0;
  }
  if (errno != EPERM && errno != EOPNOTSUPP) return -1;
  // Nor links (FAT): looked at just before the rename, which is all such a file system allows.
  struct stat there {};
  if (::lstat(to.c_str(), &there) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from.c_str(), to.c_str());
}

int ExchangeNames(const std::string& a, const std::string& b) {
#if defined(RENAME_EXCHANGE)
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
#else
  (void)a;
  (void)b;
  errno = ENOSYS;
  return -1;
#endif
}

std::error_code LastError() {
  return {errno, std::generic_category()};
}

}  // namespace quillpress::sys
