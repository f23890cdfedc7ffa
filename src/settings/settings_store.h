#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_facts.h"
#include "settings/file_lock.h"
#include "settings/ini_document.h"

namespace quillpress {

// The options of the program, in an INI file in the Windows profile format.
//
// Section and key names compare without regard to ASCII case. Booleans are written "1"/"0".
// Integers and booleans read as decimal, or hexadecimal with a "0x", "0X" or "$" prefix; a
// boolean is true when its number is not 0. A missing or unreadable value yields the default;
// reading never fails. Strings read up to 2047 bytes.
//
// Every read looks at the file as it is now, so a write of another process is seen by the next
// read; the file is parsed again only when it changed (its identity, size or times), not at every
// read. A file larger than kMaxFileSize is not read: every option has its default, and the notice
// handler is told once. Every write reaches the file at once and replaces it atomically
// (temporary file, then rename), under the lock file "<path>.lock", so that two processes
// writing different keys keep both. A lock that another process holds for longer than the lock
// wait fails the write; a read never waits for it longer. The store serialises its own
// operations between threads. A refused write throws Error("Unable to write to <path>"), with
// the reason after it when the lock was not to be had; a write that the file itself refuses
// (read-only, a folder, a device) leaves no lock file behind.
class SettingsStore {
 public:
  // With `createFolder`, the first write creates the file's folder when it is missing (the
  // user's configuration folder); otherwise a missing folder refuses writes.
  explicit SettingsStore(std::string path, bool createFolder = false,
                         std::chrono::milliseconds lockWait = kLockWait);

  const std::string& path() const { return path_; }

  // Where the store tells what the user should know although nothing failed: a settings file
  // that is too large to be read. Called outside the store's lock; may be empty.
  using NoticeHandler = std::function<void(const std::string& message)>;
  void setNoticeHandler(NoticeHandler handler);

  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
  int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;

  void WriteBool(std::string_view section, std::string_view key, bool value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void WriteString(std::string_view section, std::string_view key, std::string_view value);

  // Commits anything still buffered. Every write has already reached the file, so there is
  // nothing to do.
  void UpdateFile() noexcept;

  // The longest string value a read gives back, in bytes; longer values are cut.
  static constexpr std::size_t kMaxValueLength = 2047;
  // The largest settings file that is read: far above any real one (a few hundred bytes).
  static constexpr std::size_t kMaxFileSize = std::size_t{1} << 20;

 private:
  // The stored value of `key`, cut to kMaxValueLength; nullopt when there is none.
  std::optional<std::string> ReadValue(std::string_view section, std::string_view key) const;
  // Parses the file again when it is not the one parsed last; the notice to give, if any.
  std::string RefreshLocked() const;
  // Sets `key` to `value` in the file under the lock file, replacing the file atomically.
  void WriteValue(std::string_view section, std::string_view key, std::string_view value);

  std::string path_;
  bool createFolder_;
  std::chrono::milliseconds lockWait_;
  mutable std::mutex mutex_;
  NoticeHandler notice_;
  // The file as parsed last, and the stamp it had then; no stamp when it was not there.
  mutable std::optional<FileStamp> parsedStamp_;
  mutable bool parsed_ = false;
  mutable IniDocument document_;
};

// The process-wide store, created by the start-up; null until then.
extern SettingsStore* Settings;

// Where the settings file and the entity list are: settings/locations.h.

}  // namespace quillpress
