#pragma once

#include <string>

namespace quillpress {

// An exclusive lock between processes, held on a lock file from construction to destruction.
// The lock file is created when missing and left in place afterwards: removing it would let a
// process that already opened it hold a lock that a newcomer no longer sees.
//
// Throws std::system_error with the system's error number when the lock file cannot be opened or
// locked. Blocks while another process holds the lock.
class FileLock {
 public:
  explicit FileLock(const std::string& path);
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
// Never fails: without the lock, a replace is only retried for longer.
class ReadLock {
 public:
  explicit ReadLock(const std::string& path);
  ~ReadLock();
  ReadLock(const ReadLock&) = delete;
  ReadLock& operator=(const ReadLock&) = delete;

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#endif
};

}  // namespace quillpress
