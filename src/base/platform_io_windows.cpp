#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

#include "base/native_path.h"
#include "base/platform_io.h"
#include "base/windows_errors.h"

namespace quillpress::sys {

namespace {

// Win32 error codes, described in the system's own words (FormatMessage), and comparable with
// the portable conditions (std::errc::no_such_file_or_directory and so on).
int ErrnoForWindowsError(unsigned long error) {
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
    // In UTF-8, as every text of the program.
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message =
        length > 0 && text != nullptr ? Narrow(std::wstring_view(text, length)) : "";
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

// The last failure of a wrapper in this thread: the Win32 error of a wrapper that called the
// system itself, kept beside the errno it set; a C library failure leaves errno alone.
struct WindowsFailure {
  int errnoValue = 0;
  unsigned long error = 0;
};
thread_local WindowsFailure lastWindowsFailure;

// A failure that has no Win32 error: errno alone tells it.
int FailErrno(int error) {
  errno = error;
  lastWindowsFailure = {};
  return -1;
}

// Whether the file may be in use by another program for a moment (a virus scanner, an indexer,
// a reader that shares only reading): worth another try shortly.
bool IsSharingError(unsigned long error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_ACCESS_DENIED;
}

long long FileTimeValue(const FILETIME& time) {
  return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                                time.dwLowDateTime);
}

// A descriptor for a handle of CreateFile; the descriptor owns it from then on.
int AdoptHandle(HANDLE handle, int flags) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return FailErrno(EMFILE);
  }
  return fd;
}

// A target that is open cannot be replaced by a rename, even when every handle to it shares
// deleting (this program's own reader of it, for one). It can be renamed aside, though: then the
// new file takes its name, and the old one goes once the last handle to it closes. A target held
// without that sharing (a virus scanner, an indexer, an editor) is tried again for about a second.
bool ReplaceOpenFile(const std::string& from, const std::string& to) {
  const std::string aside = from + ".old";
  if (!MoveFileExW(WidePath(to).c_str(), WidePath(aside).c_str(), MOVEFILE_WRITE_THROUGH))
    return false;
  if (!MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    MoveFileExW(WidePath(aside).c_str(), WidePath(to).c_str(), MOVEFILE_WRITE_THROUGH);
    SetLastError(error);
    return false;
  }
  DeleteFileW(WidePath(aside).c_str());
  return true;
}

}  // namespace

const std::error_category& WindowsCategory() {
  static const WindowsErrorCategory category;
  return category;
}

int FailWindows(unsigned long error) {
  errno = ErrnoForWindowsError(error);
  lastWindowsFailure = {errno, error};
  return -1;
}

// The error of the wrapper that failed last: its Win32 error when it had one, else errno.
std::error_code LastError() {
  const int error = errno;
  if (lastWindowsFailure.error != 0 && lastWindowsFailure.errnoValue == error) {
    return {static_cast<int>(lastWindowsFailure.error), WindowsCategory()};
  }
  return {error, std::generic_category()};
}

int StatPath(const std::string& path, StatBuf* st) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data)) {
    return FailWindows(GetLastError());
  }
  st->mode = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? _S_IFDIR : _S_IFREG;
  st->size = static_cast<long long>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) |
                                    data.nFileSizeLow);
  st->modified = FileTimeValue(data.ftLastWriteTime);
  return 0;
}

int StatFd(int fd, StatBuf* st) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) return FailErrno(EBADF);
  // Pipes and devices are neither folders nor regular files.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    *st = StatBuf{};
    return 0;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return FailWindows(GetLastError());
  st->mode = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? _S_IFDIR : _S_IFREG;
  st->size = static_cast<long long>((static_cast<unsigned long long>(info.nFileSizeHigh) << 32) |
                                    info.nFileSizeLow);
  st->modified = FileTimeValue(info.ftLastWriteTime);
  return 0;
}

// Others may read the file meanwhile, but not write it: the bytes read are one version of it.
// They may delete or replace it, though, so a settings file or a document being read can still
// be written by another program, which replaces it. A program that holds the file without
// sharing it (a writer, for a moment) is waited for briefly.
int OpenRead(const std::string& path) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0; attempt < 20 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    if (attempt > 0) Sleep(attempt < 5 ? 10 : 60);
    handle = CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) break;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    // CreateFile refuses a folder as "Access is denied"; say what it is.
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return FailErrno(EISDIR);
    }
    return FailWindows(error);
  }
  return AdoptHandle(handle, _O_RDONLY);
}

long long ReadSome(int fd, char* to, std::size_t n) {
  const int got = _read(fd, to, static_cast<unsigned>(n > 0x40000000 ? 0x40000000 : n));
  if (got < 0) return FailErrno(errno);
  return got;
}

long long WriteSome(int fd, const char* from, std::size_t n) {
  const int put = _write(fd, from, static_cast<unsigned>(n > 0x40000000 ? 0x40000000 : n));
  if (put < 0) return FailErrno(errno);
  return put;
}

int CloseFd(int fd) {
  return _close(fd) == 0 ? 0 : FailErrno(errno);
}

int SyncFd(int fd) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) return FailErrno(EBADF);
  return FlushFileBuffers(handle) ? 0 : FailWindows(GetLastError());
}

int CreateExclusive(const std::string& path, int) {
  const HANDLE handle =
      CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FailWindows(GetLastError());
  return AdoptHandle(handle, _O_WRONLY);
}

int RenameOnto(const std::string& from, const std::string& to) {
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (attempt > 0) Sleep(attempt < 5 ? 10 : 60);
    if (MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return 0;
    }
    error = GetLastError();
    if (!IsSharingError(error)) break;
    if (ReplaceOpenFile(from, to)) return 0;
  }
  return FailWindows(error);
}

std::string RoomyFolderPath(const std::string& folder, std::size_t, int* handle) {
  *handle = -1;
  return folder;
}

int RenameNoReplace(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING an existing `to` is ERROR_ALREADY_EXISTS.
  if (MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
  return FailWindows(GetLastError());
}

int ExchangeNames(const std::string&, const std::string&) {
  errno = ENOSYS;
  return -1;
}

int RemoveFile(const std::string& path) {
  return DeleteFileW(WidePath(path).c_str()) ? 0 : FailWindows(GetLastError());
}

bool IsDirectoryMode(unsigned mode) {
  return (mode & _S_IFDIR) != 0;
}

bool IsRegularMode(unsigned mode) {
  return (mode & _S_IFREG) != 0;
}

bool IsReadOnlyMode(const std::string& path, unsigned mode) {
  (void)mode;
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

void KeepMode(int, unsigned) {}
// Windows has no files without names: the caller makes a named one.
int CreateUnnamed(const std::string&) {
  return -1;
}

int NameUnnamed(int, const std::string&) {
  return FailErrno(ENOSYS);
}

long long SeekFd(int fd, long long offset) {
  const long long at = _lseeki64(fd, offset, SEEK_SET);
  return at < 0 ? FailErrno(errno) : at;
}

// Reads at `offset` without disturbing the sequential position.
long long ReadAt(int fd, char* to, std::size_t n, long long offset) {
  const long long at = _lseeki64(fd, 0, SEEK_CUR);
  if (at < 0 || _lseeki64(fd, offset, SEEK_SET) < 0) return FailErrno(errno);
  const long long got = ReadSome(fd, to, n);
  const int error = errno;
  _lseeki64(fd, at, SEEK_SET);
  errno = error;
  return got;
}

}  // namespace quillpress::sys
