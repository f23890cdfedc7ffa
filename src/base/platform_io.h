#pragma once

// The few system calls the file helpers need, one set per platform, as inline wrappers with one
// shape: file descriptors, byte counts, errno on failure. Private to src/base.

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <share.h>
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quillpress::sys {

[[noreturn]] inline void ThrowErrno(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

#ifdef _WIN32
using StatBuf = struct _stat64;
inline int StatPath(const std::string& path, StatBuf* st) {
  return _stat64(path.c_str(), st);
}
inline int StatFd(int fd, StatBuf* st) {
  return _fstat64(fd, st);
}
// Others may read the file meanwhile, but not write it: the bytes read are one version of it.
inline int OpenRead(const std::string& path) {
  int fd = -1;
  return _sopen_s(&fd, path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYWR, 0) == 0 ? fd : -1;
}
inline long long ReadSome(int fd, char* to, std::size_t n) {
  return _read(fd, to, static_cast<unsigned>(n > 0x40000000 ? 0x40000000 : n));
}
inline long long WriteSome(int fd, const char* from, std::size_t n) {
  return _write(fd, from, static_cast<unsigned>(n > 0x40000000 ? 0x40000000 : n));
}
inline int CloseFd(int fd) {
  return _close(fd);
}
inline int SyncFd(int fd) {
  return _commit(fd);
}
inline int CreateExclusive(const std::string& path, int mode) {
  return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, mode);
}
inline int ReplaceFile(const std::string& from, const std::string& to) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return 0;
  }
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return -1;
}
inline bool IsDirectoryMode(unsigned mode) {
  return (mode & _S_IFDIR) != 0;
}
inline bool IsRegularMode(unsigned mode) {
  return (mode & _S_IFREG) != 0;
}
inline bool IsReadOnlyMode(const std::string& path, unsigned mode) {
  (void)mode;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}
inline void KeepMode(int, unsigned) {}
// Windows has no files without names: the caller makes a named one.
inline int CreateUnnamed(const std::string&) {
  return -1;
}
inline int NameUnnamed(int, const std::string&) {
  errno = ENOSYS;
  return -1;
}
inline long long SeekFd(int fd, long long offset) {
  return _lseeki64(fd, offset, SEEK_SET);
}
// Reads at `offset` without disturbing the sequential position.
inline long long ReadAt(int fd, char* to, std::size_t n, long long offset) {
  const long long at = _lseeki64(fd, 0, SEEK_CUR);
  if (at < 0 || _lseeki64(fd, offset, SEEK_SET) < 0) return -1;
  const long long got = ReadSome(fd, to, n);
  const int error = errno;
  _lseeki64(fd, at, SEEK_SET);
  errno = error;
  return got;
}
inline long long ModificationTime(const StatBuf& st) {
  return static_cast<long long>(st.st_mtime);
}
#else
using StatBuf = struct stat;
inline int StatPath(const std::string& path, StatBuf* st) {
  return ::stat(path.c_str(), st);
}
inline int StatFd(int fd, StatBuf* st) {
  return ::fstat(fd, st);
}
// Non-blocking, so that opening a FIFO cannot hang; ReadWholeFile refuses it right after.
inline int OpenRead(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}
inline long long ReadSome(int fd, char* to, std::size_t n) {
  return ::read(fd, to, n);
}
inline long long WriteSome(int fd, const char* from, std::size_t n) {
  return ::write(fd, from, n);
}
inline int CloseFd(int fd) {
  return ::close(fd);
}
inline int SyncFd(int fd) {
  return ::fsync(fd);
}
inline int CreateExclusive(const std::string& path, int mode) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}
inline int ReplaceFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str());
}
inline bool IsDirectoryMode(unsigned mode) {
  return S_ISDIR(mode);
}
inline bool IsRegularMode(unsigned mode) {
  return S_ISREG(mode);
}
// A target is read-only when the caller may not write it, or when it carries no write bit at
// all: the latter also holds for root, who passes every access check.
inline bool IsReadOnlyMode(const std::string& path, unsigned mode) {
  return (mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}
inline void KeepMode(int fd, unsigned mode) {
  (void)::fchmod(fd, mode & 07777);
}
// A file in `folder` that has no name yet (Linux's O_TMPFILE), or -1 where the system or the file
// system has none; NameUnnamed gives it one. Naming goes through /proc, so that must be there.
inline int CreateUnnamed(const std::string& folder) {
#if defined(O_TMPFILE)
  if (::access("/proc/self/fd", X_OK) != 0) return -1;
  return ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
  (void)folder;
  return -1;
#endif
}
inline int NameUnnamed(int fd, const std::string& name) {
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
inline long long SeekFd(int fd, long long offset) {
  return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET);
}
// Reads at `offset` without disturbing the sequential position.
inline long long ReadAt(int fd, char* to, std::size_t n, long long offset) {
  return ::pread(fd, to, n, static_cast<off_t>(offset));
}
// Nanoseconds, so that a rewrite within the same second still shows.
inline long long ModificationTime(const StatBuf& st) {
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}
#endif

}  // namespace quillpress::sys
