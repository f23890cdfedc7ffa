#include "settings/file_lock.h"

#include <cerrno>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace quillpress {

#ifdef _WIN32

FileLock::FileLock(const std::string& path) {
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), path);
  }
  OVERLAPPED whole{};
  if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
    const DWORD error = GetLastError();
    CloseHandle(handle);
    throw std::system_error(static_cast<int>(error), std::system_category(), path);
  }
  handle_ = handle;
}

FileLock::~FileLock() {
  // Closing the handle releases the lock.
  CloseHandle(static_cast<HANDLE>(handle_));
}

ReadLock::ReadLock(const std::string& path) {
  // Reading creates nothing: before the first write there is no lock file, and nothing to lock.
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  OVERLAPPED whole{};
  if (!LockFileEx(handle, 0, 0, MAXDWORD, MAXDWORD, &whole)) {
    CloseHandle(handle);
    return;
  }
  handle_ = handle;
}

ReadLock::~ReadLock() {
  if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
}

#else

FileLock::FileLock(const std::string& path) {
  // Read access is enough for flock(), and works on a lock file that is not writable.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), path);
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd_);
    throw std::system_error(error, std::generic_category(), path);
  }
}

FileLock::~FileLock() {
  // Closing the descriptor releases the lock.
  ::close(fd_);
}

ReadLock::ReadLock(const std::string&) {}

ReadLock::~ReadLock() = default;

#endif

}  // namespace quillpress
