// The Explorer entry on Windows: the "quillpress" verb of the file type of ".txt", below
// HKEY_CLASSES_ROOT or the user's own HKEY_CURRENT_USER\Software\Classes. The ANSI registry
// functions keep key names and values as the system code page's bytes, like every other text in the
// program.
#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry_shell_entry.h"
#include "platform/shell_entry.h"

namespace quillpress {

namespace {

bool IsStringType(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ;
}

// A classes root through the Win32 registry functions: the keys below `base` of `hive`. Every
// handle is closed before return.
struct Win32ClassesRoot final : ClassesRoot {
  Win32ClassesRoot(HKEY hive, std::string base) : hive_(hive), base_(std::move(base)) {}

  std::string readDefaultValue(const std::string& key) override {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(hive_, (base_ + key).c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) {
      return {};
    }
    std::string value;
    bool read = false;
    // The value can grow between asking for its size and reading it: then ask again.
    for (int attempt = 0; attempt < 4 && !read; ++attempt) {
      DWORD type = 0;
      DWORD size = 0;
      if (RegQueryValueExA(handle, nullptr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
          !IsStringType(type) || size == 0) {
        break;
      }
      value.assign(size, '\0');
      const LONG status = RegQueryValueExA(handle, nullptr, nullptr, &type,
                                           reinterpret_cast<BYTE*>(value.data()), &size);
      if (status == ERROR_MORE_DATA) continue;
      if (status != ERROR_SUCCESS || !IsStringType(type)) break;
      // The stored bytes may or may not end with the terminating zero.
      if (size < value.size()) value.resize(size);
      const std::size_t end = value.find('\0');
      if (end != std::string::npos) value.resize(end);
      read = true;
    }
    RegCloseKey(handle);
    return read ? value : std::string();
  }

  bool keyExists(const std::string& key) override {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(hive_, (base_ + key).c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
      return false;
    }
    RegCloseKey(handle);
    return true;
  }

  bool writeDefaultValue(const std::string& key, const std::string& value) override {
    if (value.size() >= MAXDWORD) return false;
    HKEY handle = nullptr;
    // Creates the key and every missing key above it.
    if (RegCreateKeyExA(hive_, (base_ + key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &handle, nullptr) != ERROR_SUCCESS) {
      return false;
    }
    // A REG_SZ value is stored with its terminating zero.
    const LONG status =
        RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
    RegCloseKey(handle);
    return status == ERROR_SUCCESS;
  }

  std::vector<std::string> subkeys(const std::string& key) override {
    std::vector<std::string> names;
    HKEY handle = nullptr;
    if (RegOpenKeyExA(hive_, (base_ + key).c_str(), 0, KEY_ENUMERATE_SUB_KEYS, &handle) !=
        ERROR_SUCCESS) {
      return names;
    }
    // Key names are at most 255 characters.
    char name[256];
    for (DWORD index = 0;; ++index) {
      DWORD length = sizeof name;
      if (RegEnumKeyExA(handle, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
          ERROR_SUCCESS) {
        break;
      }
      names.emplace_back(name, length);
    }
    RegCloseKey(handle);
    return names;
  }

  bool deleteKey(const std::string& key) override {
    return RegDeleteKeyA(hive_, (base_ + key).c_str()) == ERROR_SUCCESS;
  }

 private:
  HKEY hive_;
  std::string base_;
};

}  // namespace

const char kShellEntryHint[] =
    "Create or remove quillpress shortcut to the right-click menu of .txt files in\n"
    "Windows Explorer. Note that current conversion settings will be used and\n"
    "this window won't be available.";

std::unique_ptr<ShellEntry> CreateShellEntry(const std::string& executablePath) {
  return std::make_unique<RegistryShellEntry>(
      std::make_unique<Win32ClassesRoot>(HKEY_CLASSES_ROOT, ""),
      std::make_unique<Win32ClassesRoot>(HKEY_CURRENT_USER, "Software\\Classes\\"), executablePath);
}

}  // namespace quillpress
