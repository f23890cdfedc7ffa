#pragma once

// The few system calls the file helpers need, one set per platform, as inline wrappers with one
// shape: file descriptors, byte counts, -1 and errno on failure. LastError() gives the failure in
// full: on Windows the system's own error where the wrapper called the system itself, so its
// message is the system's text. Private to src/base.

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
// Win32 error codes, described in the system's own words (FormatMessage), and comparable with
// the portable conditions (std::errc::no_such_file_or_directory and so on).
inline int ErrnoForWindowsError(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CURRENT_DIRECTORY:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    default:
      return EIO;
  }
}

class WindowsErrorCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "windows"; }
  std::string message(int code) const override {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 && text != nullptr ? std::string(text, length) : "";
    LocalFree(text);
    // The system's texts end in a full stop and a line break; the program's messages add their
    // own punctuation, as they do after the C library's descriptions.
    while (!message.empty() &&
           (static_cast<unsigned char>(message.back()) <= ' ' || message.back() == '.')) {
      message.pop_back();
    }
    return message.empty() ? "Unknown error " + std::to_string(code) : message;
  }
  std::error_condition default_error_condition(int code) const noexcept override {
    const int error = ErrnoForWindowsError(static_cast<unsigned long>(code));
    if (error == EIO) return {code, *this};
    return std::generic_category().default_error_condition(error);
  }
};

inline const std::error_category& WindowsCategory() {
  static const WindowsErrorCategory category;
  return category;
}

// The last failure of a wrapper in this thread: the Win32 error of a wrapper that called the
// system itself, kept beside the errno it set; a C library failure leaves errno alone.
struct WindowsFailure {
  int errnoValue = 0;
  unsigned long error = 0;
};
inline thread_local WindowsFailure lastWindowsFailure;

// Records a Win32 error and sets errno to its nearest equivalent, so callers can test errno.
inline int FailWindows(unsigned long error) {
  errno = ErrnoForWindowsError(error);
  lastWindowsFailure = {errno, error};
  return -1;
}
// A failure that has no Win32 error: errno alone tells it.
inline int FailErrno(int error) {
  errno = error;
  lastWindowsFailure = {};
  return -1;
}

// The error of the wrapper that failed last: its Win32 error when it had one, else errno.
inline std::error_code LastError() {
  const int error = errno;
  if (lastWindowsFailure.error != 0 && lastWindowsFailure.errnoValue == error) {
    return {static_cast<int>(lastWindowsFailure.error), WindowsCategory()};
  }
  return {error, std::generic_category()};
}

// Whether the file may be in use by another program for a moment (a virus scanner, an indexer,
// a reader that shares only reading): worth another try shortly.
inline bool IsSharingError(unsigned long error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_ACCESS_DENIED;
}

struct StatBuf {
  unsigned st_mode = 0;
  long long st_size = 0;
  long long modified = 0;  // 100-nanosecond intervals
};
inline long long FileTimeValue(const FILETIME& time) {
  return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                                time.dwLowDateTime);
}
inline int StatPath(const std::string& path, StatBuf* st) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
    return FailWindows(GetLastError());
  }
  st->st_mode = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? _S_IFDIR : _S_IFREG;
  st->st_size = static_cast<long long>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) |
                                       data.nFileSizeLow);
  st->modified = FileTimeValue(data.ftLastWriteTime);
  return 0;
}
inline int StatFd(int fd, StatBuf* st) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) return FailErrno(EBADF);
  // Pipes and devices are neither folders nor regular files.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    *st = StatBuf{};
    return 0;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return FailWindows(GetLastError());
  st->st_mode = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? _S_IFDIR : _S_IFREG;
  st->st_size = static_cast<long long>((static_cast<unsigned long long>(info.nFileSizeHigh) << 32) |
                                       info.nFileSizeLow);
  st->modified = FileTimeValue(info.ftLastWriteTime);
  return 0;
}
// A descriptor for a handle of CreateFile; the descriptor owns it from then on.
inline int AdoptHandle(HANDLE handle, int flags) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return FailErrno(EMFILE);
  }
  return fd;
}
// Others may read the file meanwhile, but not write it: the bytes read are one version of it.
// They may delete or replace it, though, so a settings file or a document being read can still
// be written by another program, which replaces it. A program that holds the file without
// sharing it (a writer, for a moment) is waited for briefly.
inline int OpenRead(const std::string& path) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0; attempt < 20 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    if (attempt > 0) Sleep(attempt < 5 ? 10 : 60);
    handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) break;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    // CreateFile refuses a folder as "Access is denied"; say what it is.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return FailErrno(EISDIR);
    }
    return FailWindows(error);
  }
  return AdoptHandle(handle, _O_RDONLY);
}
inline long long ReadSome(int fd, char* to, std::size_t n) {
  const int got = _read(fd, to, static_cast<unsigned>(n > 0x40000000 ? 0x40000000 : n));
  if (got < 0) return FailErrno(errno);
  return got;
}
inline long long WriteSome(int fd, const char* from, std::size_t n) {
  const int put = _write(fd, from, static_cast<unsigned>(n > 0x40000000 ? 0x40000000 : n));
  if (put < 0) return FailErrno(errno);
  return put;
}
inline int CloseFd(int fd) {
  return _close(fd) == 0 ? 0 : FailErrno(errno);
}
inline int SyncFd(int fd) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) return FailErrno(EBADF);
  return FlushFileBuffers(handle) ? 0 : FailWindows(GetLastError());
}
inline int CreateExclusive(const std::string& path, int) {
  const HANDLE handle =
      CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FailWindows(GetLastError());
  return AdoptHandle(handle, _O_WRONLY);
}
// A target that is open cannot be replaced by a rename, even when every handle to it shares
// deleting (this program's own reader of it, for one). It can be renamed aside, though: then the
// new file takes its name, and the old one goes once the last handle to it closes. A target held
// without that sharing (a virus scanner, an indexer, an editor) is tried again for about a second.
inline bool ReplaceOpenFile(const std::string& from, const std::string& to) {
  const std::string aside = from + ".old";
  if (!MoveFileExA(to.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) return false;
  if (!MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    MoveFileExA(aside.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
    SetLastError(error);
    return false;
  }
  DeleteFileA(aside.c_str());
  return true;
}
inline int ReplaceFile(const std::string& from, const std::string& to) {
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (attempt > 0) Sleep(attempt < 5 ? 10 : 60);
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return 0;
    }
    error = GetLastError();
    if (!IsSharingError(error)) break;
    if (ReplaceOpenFile(from, to)) return 0;
  }
  return FailWindows(error);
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
  return FailErrno(ENOSYS);
}
inline long long SeekFd(int fd, long long offset) {
  const long long at = _lseeki64(fd, offset, SEEK_SET);
  return at < 0 ? FailErrno(errno) : at;
}
// Reads at `offset` without disturbing the sequential position.
inline long long ReadAt(int fd, char* to, std::size_t n, long long offset) {
  const long long at = _lseeki64(fd, 0, SEEK_CUR);
  if (at < 0 || _lseeki64(fd, offset, SEEK_SET) < 0) return FailErrno(errno);
  const long long got = ReadSome(fd, to, n);
  const int error = errno;
  _lseeki64(fd, at, SEEK_SET);
  errno = error;
  return got;
}
inline long long ModificationTime(const StatBuf& st) {
  return st.modified;
}
#else
using StatBuf = struct stat;
inline int StatPath(const std::string& path, StatBuf* st) {
  return ::stat(path.c_str(), st);
}
inline int StatFd(int fd, StatBuf* st) {
  return ::fstat(fd, st);
}
// Non-blocking, so that opening a FIFO cannot hang; OpenRegularFile refuses it right after.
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
// The error of the wrapper that failed last.
inline std::error_code LastError() {
  return {errno, std::generic_category()};
}
#endif

[[noreturn]] inline void ThrowError(const std::error_code& error, const std::string& what) {
  throw std::system_error(error, what);
}
[[noreturn]] inline void ThrowLastError(const std::string& what) {
  ThrowError(LastError(), what);
}

// Opens the regular file `path` for reading and describes it in `st`. Throws with `path` as the
// text: the system's error, EISDIR for a folder, EINVAL for anything else that is no regular file
// (a pipe or a device could block or never end).
inline int OpenRegularFile(const std::string& path, StatBuf& st) {
  const int fd = OpenRead(path);
  if (fd < 0) ThrowLastError(path);
  std::error_code error;
  if (StatFd(fd, &st) != 0) {
    error = LastError();
  } else if (IsDirectoryMode(st.st_mode)) {
    error = std::make_error_code(std::errc::is_a_directory);
  } else if (!IsRegularMode(st.st_mode)) {
    error = std::make_error_code(std::errc::invalid_argument);
  }
  if (error) {
    CloseFd(fd);
    ThrowError(error, path);
  }
  return fd;
}

}  // namespace quillpress::sys
