#pragma once

#include <mutex>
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
// Every write reaches the file at once and replaces it atomically (temporary file, then rename),
// under a lock file so that two processes writing different keys keep both. The store serialises
// its own operations between threads. A refused write throws Error("Unable to write to <path>").
class SettingsStore {
 public:
  explicit SettingsStore(std::string path);

  const std::string& path() const { return path_; }

  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
  int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;

  void WriteBool(std::string_view section, std::string_view key, bool value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void WriteString(std::string_view section, std::string_view key, std::string_view value);

  // Commits anything still buffered. Writes are never buffered here, so this only checks that
  // the file is in place.
  void UpdateFile();

 private:
  std::string path_;
  mutable std::mutex mutex_;
};

// The process-wide store, created by the start-up; null until then.
extern SettingsStore* Settings;

// The settings file of this program: the executable's path with the extension ".ini".
std::string SettingsFilePath();

}  // namespace quillpress
