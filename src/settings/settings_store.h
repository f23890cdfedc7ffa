#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quillpress {

// The options of the program, in an INI file in the Windows profile format.
//
// Section and key names compare without regard to ASCII case. Booleans are written "1"/"0".
// Integers and booleans read as decimal, or hexadecimal with a "0x", "0X" or "$" prefix; a
// boolean is true when its number is not 0. A missing or unreadable value yields the default;
// reading never fails. Strings read up to 2047 bytes.
//
// Every read looks at the file as it is now, so a write of another process is seen by the next
// read. Every write reaches the file at once and replaces it atomically (temporary file, then
// rename), under the lock file "<path>.lock", so that two processes writing different keys keep
// both. The store serialises its own operations between threads. A refused write throws
// Error("Unable to write to <path>").
class SettingsStore {
 public:
  // With `createFolder`, the first write creates the file's folder when it is missing (the
  // user's configuration folder); otherwise a missing folder refuses writes.
  explicit SettingsStore(std::string path, bool createFolder = false);

  const std::string& path() const { return path_; }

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

 private:
  // The stored value of `key`, cut to kMaxValueLength; nullopt when there is none.
  std::optional<std::string> ReadValue(std::string_view section, std::string_view key) const;
  // Sets `key` to `value` in the file under the lock file, replacing the file atomically.
  void WriteValue(std::string_view section, std::string_view key, std::string_view value);

  std::string path_;
  bool createFolder_;
  mutable std::mutex mutex_;
};

// The process-wide store, created by the start-up; null until then.
extern SettingsStore* Settings;

// Where the settings file and the entity list are: settings/locations.h.

}  // namespace quillpress
