#pragma once

// The few system calls the file helpers need, in one shape on every system: file descriptors,
// byte counts, -1 and errno on failure. LastError() gives the failure in full: on Windows the
// system's own error where the wrapper called the system itself, so its message is the system's
// text. One implementation per system (platform_io_posix.cpp, platform_io_windows.cpp), chosen
// by the build. Private to src/base.

#include <cstddef>
#include <string>
#include <system_error>

namespace quillpress::sys {

// What the system tells of a path or an open file.
struct StatBuf {
  unsigned mode = 0;  // the system's type and permission bits
  long long size = 0;
  long long modified = 0;  // the finest unit the system keeps
  // POSIX only (zero on Windows, where others cannot write a file this program holds open):
  // the change time in nanoseconds and the file's identity.
  long long changed = 0;
  unsigned long long device = 0;
  unsigned long long file = 0;
};

int StatPath(const std::string& path, StatBuf* st);
int StatFd(int fd, StatBuf* st);
bool IsDirectoryMode(unsigned mode);
bool IsRegularMode(unsigned mode);
// Whether this program may not write the file at `path` (of `mode`).
bool IsReadOnlyMode(const std::string& path, unsigned mode);

// Opening cannot hang on a FIFO, and others may read the file meanwhile.
int OpenRead(const std::string& path);
long long ReadSome(int fd, char* to, std::size_t n);
// Reads at `offset` without disturbing the sequential position.
long long ReadAt(int fd, char* to, std::size_t n, long long offset);
long long SeekFd(int fd, long long offset);
long long WriteSome(int fd, const char* from, std::size_t n);
int SyncFd(int fd);
int CloseFd(int fd);

// A new file that must not exist yet, with `mode` where the system keeps one.
int CreateExclusive(const std::string& path, int mode);
// A file in `folder` that has no name yet, or -1 where the system or the file system has none;
// NameUnnamed gives it one.
int CreateUnnamed(const std::string& folder);
int NameUnnamed(int fd, const std::string& name);
// `folder` (with its trailing separator, "" for the current one) as a path that leaves room for
// `room` more bytes within the longest path the system takes: `folder` itself when it does, else
// (Linux) "/proc/self/fd/N/" of a handle to the folder, put in `*handle`, which the caller closes
// with CloseFd once done with every path made from it. `*handle` is -1 when none was opened.
std::string RoomyFolderPath(const std::string& folder, std::size_t room, int* handle);
// Gives the open file the permission bits of `mode`, where the system has them.
void KeepMode(int fd, unsigned mode);
// Renames `from` to `to`, replacing a file of that name in one step.
int RenameOnto(const std::string& from, const std::string& to);
// Renames `from` to `to` only when nothing has that name: EEXIST otherwise, checked by the system
// in the same step (Linux: renameat2 RENAME_NOREPLACE, or a link then an unlink where the file
// system has no such rename; Windows: MoveFileEx without replacing).
int RenameNoReplace(const std::string& from, const std::string& to);
// Swaps the two names in one step (Linux's RENAME_EXCHANGE); -1 and EINVAL or ENOSYS where the
// system or the file system cannot.
int ExchangeNames(const std::string& a, const std::string& b);
// Removes the file `path`.
int RemoveFile(const std::string& path);

// The error of the wrapper that failed last in this thread.
std::error_code LastError();

[[noreturn]] inline void ThrowErrno(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}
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
  } else if (IsDirectoryMode(st.mode)) {
    error = std::make_error_code(std::errc::is_a_directory);
  } else if (!IsRegularMode(st.mode)) {
    error = std::make_error_code(std::errc::invalid_argument);
  }
  if (error) {
    CloseFd(fd);
    ThrowError(error, path);
  }
  return fd;
}

}  // namespace quillpress::sys
