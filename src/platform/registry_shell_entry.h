#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/shell_entry.h"

namespace quillpress {

// The few registry operations the Windows entry needs, on keys below a classes root:
// HKEY_CLASSES_ROOT, or the user's own classes (HKEY_CURRENT_USER\Software\Classes), which
// Explorer merges into it. Key paths are relative to that root and use backslashes; "default
// value" is the key's unnamed value. The Win32 layer implements it for real; tests supply an
// in-memory registry.
struct ClassesRoot {
  virtual ~ClassesRoot() = default;
  // The key's default value as a string; empty when the key or the value is missing or is not
  // a string.
  virtual std::string readDefaultValue(const std::string& key) = 0;
  // Whether the key exists and opens for reading.
  virtual bool keyExists(const std::string& key) = 0;
  // Opens the key, creating it and any missing keys above it, and writes `value` as its default
  // value (a string). False when the key cannot be created or the value cannot be written.
  virtual bool writeDefaultValue(const std::string& key, const std::string& value) = 0;
  // Writes `value` as the string value `name` of the existing key. False when it fails.
  virtual bool writeNamedValue(const std::string& key, const std::string& name,
                               const std::string& value) = 0;
  // The names of the key's direct subkeys; empty when it has none or cannot be opened.
  virtual std::vector<std::string> subkeys(const std::string& key) = 0;
  // Deletes one key that has no subkeys. False when it fails.
  virtual bool deleteKey(const std::string& key) = 0;
};

// The "quillpress" verb of the file type that ".txt" belongs to:
//   <type>\shell\quillpress\command = "<executable>" "%1"
//   <type>\shell\quillpress: MultiSelectModel = Player (a selection goes to one process)
// where <type> is the default value of ".txt" in HKEY_CLASSES_ROOT. The entry goes below
// HKEY_CLASSES_ROOT, or, where that needs rights the user does not have, into the user's own
// classes; it exists when it is in either, and removing it removes it from both.
class RegistryShellEntry : public ShellEntry {
 public:
  RegistryShellEntry(std::unique_ptr<ClassesRoot> classesRoot,
                     std::unique_ptr<ClassesRoot> userClasses, std::string executablePath);

  bool exists() override;
  void create() override;
  void remove() override;

  // The command Explorer runs: the quoted executable path, a space, and the quoted "%1".
  static std::string CommandLine(const std::string& executablePath);

 private:
  // Writes the command below `root`; false, with nothing left of this attempt, when refused.
  bool writeCommand(ClassesRoot& root, const std::string& fileType);

  std::unique_ptr<ClassesRoot> classesRoot_;
  std::unique_ptr<ClassesRoot> userClasses_;
  std::string executablePath_;
};

}  // namespace quillpress
