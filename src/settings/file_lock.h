#pragma once

#include <chrono>
#include <stdexcept>
#include <string>

namespace quillpress {

// How long a lock is waited for before giving up: far longer than any write of this program
// holds it, short enough that a lock that is never let go stalls nobody for long.
inline constexpr std::chrono::milliseconds kLockWait{5000};

// The lock was held by another process for the whole of the wait.
class LockTimeout : public std::runtime_error {
 public:
  explicit LockTimeout(const std::string& path) : std::runtime_error(path) {}
};

// An exclusive lock between processes, held on a lock file from construction to destruction.
// The lock file is created when missing and left in place afterwards: removing it would let a
// process that already opened it hold a lock that a newcomer no longer sees.
//
// The lock file is private to its owner (mode 0600; on Windows an access list that names the
// owner alone), so that another user cannot open it and hold the lock; it must be a regular file,
// not a symbolic link. Throws LockTimeout when another process holds the lock for all of `wait`,
// and std::system_error with the system's error number when the lock file cannot be opened or
// locked.
class FileLock {
 public:
  explicit FileLock(const std::string& path, std::chrono::milliseconds wait = kLockWait);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// What a reader of the locked file holds while it reads, where it needs to. On Windows a file
// that is open cannot be replaced, so a reader takes the lock shared, when the lock file exists,
// and a writer's replace never meets it. Elsewhere a replace leaves open files alone: nothing.
// Never fails and waits at most `wait`: without the lock, a replace is only retried for longer.
class ReadLock {
 public:
  explicit ReadLock(const std::string& path, std::chrono::milliseconds wait = kLockWait);
  ~ReadLock();
  ReadLock(const ReadLock&) = delete;
  ReadLock& operator=(const ReadLock&) = delete;

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#endif
};

}  // namespace quillpress
