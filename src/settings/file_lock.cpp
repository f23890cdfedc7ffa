#include "settings/file_lock.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <windows.h>

#include "base/native_path.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillpress {

namespace {

// Calls `attempt` until it succeeds (true) or `wait` has passed, pausing a little longer each
// time: a lock held for a moment is taken soon after it is let go, one never let go costs `wait`.
template <typename Attempt>
bool TryFor(std::chrono::milliseconds wait, Attempt&& attempt) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::chrono::milliseconds pause{1};
  while (!attempt()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace

#ifdef _WIN32

namespace {

[[noreturn]] void ThrowWindowsError(DWORD error, const std::string& path) {
  throw std::system_error(static_cast<int>(error), std::system_category(), path);
}

bool Busy(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// Locks the whole of `handle`'s file, trying for at most `wait`: true when locked; otherwise
// closes the handle, and throws when the system refused the lock, false when the wait ran out.
bool LockWhole(HANDLE handle, DWORD flags, std::chrono::milliseconds wait,
               const std::string& path) {
  DWORD error = ERROR_SUCCESS;
  const bool done = TryFor(wait, [&] {
    OVERLAPPED whole{};
    if (LockFileEx(handle, flags | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
      error = ERROR_SUCCESS;
      return true;
    }
    error = GetLastError();
    return !Busy(error);
  });
  if (done && error == ERROR_SUCCESS) return true;
  CloseHandle(handle);
  if (!done) return false;
  ThrowWindowsError(error, path);
}

}  // namespace

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait) {
  // A new lock file takes the rights its folder hands down, as the settings file beside it does:
  // rights of its own (its owner alone) made a file that the user's own tools (del, Explorer) and
  // an uninstaller could not remove. It holds no data: whoever may open it may only wait.
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_SUCCESS;
  const std::wstring widePath = WidePath(path);
  // A link in the lock file's place is opened as itself, never followed.
  const bool opened = TryFor(wait, [&] {
    handle =
        CreateFileW(widePath.c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return true;
    error = GetLastError();
    return !Busy(error);
  });
  if (!opened) throw LockTimeout(path);
  if (handle == INVALID_HANDLE_VALUE) ThrowWindowsError(error, path);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    CloseHandle(handle);
    ThrowWindowsError(ERROR_ACCESS_DENIED, path);
  }
  if (!LockWhole(handle, LOCKFILE_EXCLUSIVE_LOCK, wait, path)) throw LockTimeout(path);
  handle_ = handle;
}

FileLock::~FileLock() {
  // Closing the handle releases the lock.
  CloseHandle(static_cast<HANDLE>(handle_));
}

ReadLock::ReadLock(const std::string& path, std::chrono::milliseconds wait) {
  // Reading creates nothing: before the first write there is no lock file, and nothing to lock.
  HANDLE handle = CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  try {
    if (LockWhole(handle, 0, wait, path)) handle_ = handle;
  } catch (const std::system_error&) {
    // Read without the lock.
  }
}

ReadLock::~ReadLock() {
  if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
}

#else

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait) {
  // Read access is enough for flock(), and works on a lock file that is not writable. A link in
  // the lock file's place is refused (ELOOP), and a pipe cannot make the open wait.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), path);
  int error = 0;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    error = EINVAL;
  } else if ((st.st_mode & 077) != 0 && st.st_uid == ::geteuid()) {
    // Made by an older version for everyone to read, and so to lock: private from now on.
    (void)::fchmod(fd_, 0600);
  }
  const bool locked = error == 0 && TryFor(wait, [&] {
                        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
                        if (errno == EWOULDBLOCK || errno == EINTR) return false;
                        error = errno;
                        return true;
                      });
  if (error != 0) {
    ::close(fd_);
    throw std::system_error(error, std::generic_category(), path);
  }
  if (!locked) {
    ::close(fd_);
    throw LockTimeout(path);
  }
}

FileLock::~FileLock() {
  // Closing the descriptor releases the lock.
  ::close(fd_);
}

ReadLock::ReadLock(const std::string&, std::chrono::milliseconds) {}

ReadLock::~ReadLock() = default;

#endif

}  // namespace quillpress
