/*
 * Gives tests their temporary files and, for each platform, a way to run against system state that
 * tests share. A TempDir makes its folder when constructed and empties and removes it when
 * destroyed; names inside it go through NativePath() and come back as text through Utf8Path().
 * Outside Windows, a body can run in a forked child that gives up root, and its result returns as
 * the exit status. On Windows, a named mutex is held from construction to destruction of its lock
 * object.
 */
#include "test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "base/native_path.h"

namespace quillpress::testing {

TempDir::TempDir() {
  std::random_device seed;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("quillpress-test-" + std::to_string(seed()));
    // create_directory() returns false when the folder already exists, so a name in use leads to
    // another number; other failures throw at once.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Give back write permission first, so that tests that took it away can still clean up.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Runs on a folder before increment() steps into it, so one that a test made unreadable can
    // still be entered.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const {
  return Utf8Path(path_ / NativePath(name));
}

std::string TempDir::write(std::string_view name, std::string_view bytes) const {
  const std::string path = file(name);
  std::ofstream out(NativePath(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  EXPECT_TRUE(out.good()) << "cannot write " << path;
  return path;
}

#ifndef _WIN32
void RunAsUnprivilegedUser(const std::filesystem::path& dir, const std::function<void()>& body) {
  if (::geteuid() != 0) {
    body();
    return;
  }
  constexpr uid_t kNobody = 65534;
  constexpr gid_t kNogroup = 65534;
  // Text still buffered at the fork would be copied into the child and printed by both processes.
  std::fflush(stdout);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int status = 0;
    std::error_code error;
    if (::chown(dir.c_str(), kNobody, kNogroup) != 0) status = 3;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, error);
         status == 0 && it != std::filesystem::recursive_directory_iterator();
         it.increment(error)) {
      // lchown() changes a symbolic link itself, so a link in the folder never hands over its
      // target outside it.
      if (::lchown(it->path().c_str(), kNobody, kNogroup) != 0) status = 3;
    }
    // The groups go first: once setuid() has given up root, the process may no longer change them.
    if (status == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0)) {
      status = 4;
    }
    if (status == 0) {
      body();
      // The child's failures are recorded in its own copy of the test's state, so the exit status
      // has to carry them to the parent.
      status = ::testing::Test::HasFailure() ? 1 : 0;
    }
    // _exit() does not flush the stdio buffers, so the child's failure messages would be lost
    // without this.
    std::fflush(stdout);
    ::_exit(status);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "as the user nobody: "
      << (!WIFEXITED(status)         ? "the child did not exit"
          : WEXITSTATUS(status) == 3 ? "the folder could not be handed over"
          : WEXITSTATUS(status) == 4 ? "could not become nobody"
                                     : "failed (see above)");
}
#endif

std::string ReadFile(const std::string& path) {
  std::ifstream in(NativePath(path), std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::ostringstream bytes;
  // An empty file makes this set the fail bit of `bytes`, which does no harm: str() still returns
  // an empty string.
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> ListDir(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(Utf8Path(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

#ifdef _WIN32
RegistryEntryLock::RegistryEntryLock()
    : mutex_(CreateMutexW(nullptr, FALSE, L"Local\\quillpress-tests-registry-entry")) {
  // WAIT_ABANDONED: a holder ended without releasing it; the entry is then this test's all the
  // same.
  if (mutex_ != nullptr) WaitForSingleObject(mutex_, INFINITE);
}

RegistryEntryLock::~RegistryEntryLock() {
  if (mutex_ == nullptr) return;
  ReleaseMutex(mutex_);
  CloseHandle(mutex_);
}
#endif

}  // namespace quillpress::testing
