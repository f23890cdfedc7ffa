#include "base/temporary_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>

#include "base/native_path.h"
#include "base/platform_io.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace quillpress {

namespace {

constexpr char kPrefix[] = ".quillpress-";
constexpr char kSuffix[] = ".tmp";
constexpr std::size_t kDigits = 12;

bool AllHex(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
  });
}

// The registry is read by a signal handler, so it holds plain characters in fixed slots: a slot
// is filled before it is marked used, and marked unused before it is filled again. Registering,
// unregistering and the Windows console handler, which runs on a thread of its own, take the
// mutex; a signal handler interrupts the thread that may hold it, so it reads without.
constexpr std::size_t kSlots = 16;
constexpr std::size_t kPathBytes = 4096;
struct Slot {
  std::atomic<bool> used{false};
  char path[kPathBytes];
};
Slot slots[kSlots];
std::mutex slotsMutex;

void RemoveRegistered() {
  for (Slot& slot : slots) {
#ifdef _WIN32
    if (slot.used.load()) DeleteFileW(WidePath(slot.path).c_str());
#else
    if (slot.used.load()) ::unlink(slot.path);
#endif
  }
}

void UnregisterLocked(const std::string& path) {
  for (Slot& slot : slots) {
    if (slot.used.load() && path == slot.path) {
      slot.used.store(false);
      return;
    }
  }
}

extern "C" void RemoveTemporariesAndReraise(int signal) {
  RemoveRegistered();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void InstallHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
#ifdef _WIN32
    // Ctrl+C reaches the console handler alone: asking the C runtime for SIGINT would install a
    // console handler of its own that calls the signal handler on the console's thread, without
    // the mutex, and ends the process with exit code 3 instead of the system's Ctrl+C status.
    // SIGTERM comes only from raise() here, on the raising thread.
    const int signals[] = {SIGTERM};
    SetConsoleCtrlHandler(RemoveTemporariesOnConsoleEvent, TRUE);
#else
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
#endif
    for (int signal : signals) {
      // A signal that the process ignores (nohup) stays ignored.
      const auto previous = std::signal(signal, RemoveTemporariesAndReraise);
      if (previous == SIG_IGN) std::signal(signal, SIG_IGN);
    }
  });
}

}  // namespace

static_assert(kTemporaryNameLength == sizeof kPrefix - 1 + kDigits + sizeof kSuffix - 1);

std::string TemporaryName(const std::string& folder) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  char name[sizeof kPrefix + kDigits + sizeof kSuffix];
  std::snprintf(name, sizeof name, "%s%012llx%s", kPrefix,
                static_cast<unsigned long long>(random() & 0xffffffffffffULL), kSuffix);
  return folder + name;
}

bool IsTemporaryName(const std::string& name, const std::string& target) {
  const std::string_view view = name;
  if (view.size() == sizeof kPrefix - 1 + kDigits + sizeof kSuffix - 1 &&
      view.starts_with(kPrefix) && view.ends_with(kSuffix) &&
      AllHex(view.substr(sizeof kPrefix - 1, kDigits))) {
    return true;
  }
  if (target.empty()) return false;
  const std::string older = "." + target + ".";
  return view.size() == older.size() + 8 + 4 && view.starts_with(older) &&
         view.ends_with(kSuffix) && AllHex(view.substr(older.size(), 8));
}

namespace {

// Whether this process swept `folder` within the last hour; notes a sweep now when not. A run
// over many files in one folder would otherwise read the whole folder once per file.
bool SweptRecently(const std::string& folder) {
  static std::mutex mutex;
  static std::map<std::string, std::chrono::steady_clock::time_point> swept;
  const std::lock_guard guard(mutex);
  const auto now = std::chrono::steady_clock::now();
  const auto [last, first] = swept.try_emplace(folder, now);
  if (!first && now - last->second < std::chrono::hours(1)) return true;
  last->second = now;
  return false;
}

}  // namespace

void SweepStaleTemporaries(const std::string& folder, const std::string& target) {
  namespace fs = std::filesystem;
  if (SweptRecently(folder)) return;
  std::error_code error;
  const fs::path where = folder.empty() ? fs::path(".") : NativePath(folder);
  fs::directory_iterator entries(where, error);
  if (error) return;
  const auto stale = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const fs::directory_entry& entry : entries) {
    if (!IsTemporaryName(Utf8Path(entry.path().filename()), target)) continue;
    if (!entry.is_regular_file(error) || error) continue;
    const auto written = entry.last_write_time(error);
    if (!error && written < stale) fs::remove(entry.path(), error);
  }
}

void InstallTemporaryCleanupHandlers() {
  InstallHandlers();
}

void RegisterTemporary(const std::string& path) {
  if (path.size() >= kPathBytes) return;
  const std::lock_guard guard(slotsMutex);
  for (Slot& slot : slots) {
    if (slot.used.load()) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.used.store(true);
    return;
  }
}

void UnregisterTemporary(const std::string& path) {
  const std::lock_guard guard(slotsMutex);
  UnregisterLocked(path);
}

namespace {
std::atomic<void (*)()> replacementStarted{nullptr};
}  // namespace

void SetReplacementStartedHook(void (*hook)()) {
  replacementStarted.store(hook);
}

namespace {

// Puts `path` in place of `target` only when the file there is `only`: the two names swap, and
// what came out is looked at; another file goes back. Where the names cannot swap, the file is
// looked at just before it is replaced. A target gone meanwhile is replaced by nothing.
int ReplaceOnly(const std::string& path, const std::string& target, const FileStamp& only) {
  if (sys::ExchangeNames(path, target) == 0) {
    const std::optional<FileStamp> out = StampOf(path);
    if (out && SameIdentity(*out, only)) {
      (void)sys::RemoveFile(path);
      return 0;
    }
    (void)sys::ExchangeNames(path, target);
    errno = EEXIST;
    return -1;
  }
  if (errno == ENOENT) return sys::RenameNoReplace(path, target);
  if (errno != EINVAL && errno != ENOSYS) return -1;
  const std::optional<FileStamp> now = StampOf(target);
  if (!now) return sys::RenameNoReplace(path, target);
  if (!SameIdentity(*now, only)) {
    errno = EEXIST;
    return -1;
  }
  return sys::RenameOnto(path, target);
}

}  // namespace

int MoveTemporaryIntoPlace(const std::string& path, const std::string& target,
                           const MayReplace& may) {
  std::unique_lock lock(slotsMutex);
  if (const auto hook = replacementStarted.load()) hook();
  int result = -1;
  switch (may.kind) {
    case MayReplace::Kind::kAnything:
      result = sys::RenameOnto(path, target);
      break;
    case MayReplace::Kind::kNothing:
      result = sys::RenameNoReplace(path, target);
      break;
    case MayReplace::Kind::kOnly:
      result = ReplaceOnly(path, target, may.only);
      break;
  }
  if (result == 0) UnregisterLocked(path);
  const int error = errno;
  lock.unlock();
  errno = error;
  return result;
}

#ifdef _WIN32
int __stdcall RemoveTemporariesOnConsoleEvent(unsigned long event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      // Waits for a replacement in progress to finish, so that ending the process cannot cut
      // it off half-way, and keeps the slots still while they are read.
      const std::lock_guard guard(slotsMutex);
      RemoveRegistered();
      break;
    }
    default:
      break;
  }
  // The next handler, finally the system's, ends the process as the event asks.
  return FALSE;
}
#endif

}  // namespace quillpress
