#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillpress::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of `name` inside the folder, as the engine's text (UTF-8, as every name given or
  // returned here).
  std::string file(std::string_view name) const;
  // Writes `bytes` to `name` inside the folder and returns its path.
  std::string write(std::string_view name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

#ifndef _WIN32
// Runs `body` as a user whom permission bits stop: in this process when it is not root; as root,
// in a child process that hands `dir` (and all in it) to the user "nobody" and drops to that user
// first. The child's failures are printed as they happen and fail the calling test.
void RunAsUnprivilegedUser(const std::filesystem::path& dir, const std::function<void()>& body);
#endif

#ifdef _WIN32
// Held by a test that changes the right-click entry in the real registry, which tests in other
// processes change too: ctest runs them side by side, so each waits here for the others. A named
// mutex, which the system hands on when its holder's process ends, however it ends.
class RegistryEntryLock {
 public:
  RegistryEntryLock();
  ~RegistryEntryLock();
  RegistryEntryLock(const RegistryEntryLock&) = delete;
  RegistryEntryLock& operator=(const RegistryEntryLock&) = delete;

 private:
  void* mutex_;
};
#endif

// A whole file's bytes; fails the test when it cannot be read.
std::string ReadFile(const std::string& path);

// The names of the entries in a folder, sorted.
std::vector<std::string> ListDir(const std::filesystem::path& dir);

}  // namespace quillpress::testing
