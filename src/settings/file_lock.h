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

}  // namespace quillpress
