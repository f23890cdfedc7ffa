// The Explorer entry on Windows: the "quillpress" verb of the file type of ".txt", below
// HKEY_CLASSES_ROOT or the user's own HKEY_CURRENT_USER\Software\Classes. Key names and values
// go through the wide registry functions, so that a program's path outside the ANSI code page is
// written as it is.
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/native_path.h"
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
    if (RegOpenKeyExW(hive_, path(key).c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) {
      return {};
    }
    std::wstring value;
    bool read = false;
    // The value can grow between asking for its size and reading it: then ask again.
    for (int attempt = 0; attempt < 4 && !read; ++attempt) {
      DWORD type = 0;
      DWORD size = 0;
      if (RegQueryValueExW(handle, nullptr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
          !IsStringType(type) || size == 0) {
        break;
      }
      value.assign(size / sizeof(wchar_t) + 1, L'\0');
      const LONG status = RegQueryValueExW(handle, nullptr, nullptr, &type,
                                           reinterpret_cast<BYTE*>(value.data()), &size);
      if (status == ERROR_MORE_DATA) continue;
      if (status != ERROR_SUCCESS || !IsStringType(type)) break;
      // The stored bytes may or may not end with the terminating zero.
      value.resize(std::min<std::size_t>(value.size(), size / sizeof(wchar_t)));
      const std::size_t end = value.find(L'\0');
      if (end != std::wstring::npos) value.resize(end);
      read = true;
    }
    RegCloseKey(handle);
    return read ? Narrow(value) : std::string();
  }

  bool keyExists(const std::string& key) override {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(hive_, path(key).c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
      return false;
    }
    RegCloseKey(handle);
    return true;
  }

  bool writeDefaultValue(const std::string& key, const std::string& value) override {
    HKEY handle = nullptr;
    // Creates the key and every missing key above it.
    if (RegCreateKeyExW(hive_, path(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &handle, nullptr) != ERROR_SUCCESS) {
      return false;
    }
    const bool written = WriteString(handle, nullptr, value);
    RegCloseKey(handle);
    return written;
  }

  bool writeNamedValue(const std::string& key, const std::string& name,
                       const std::string& value) override {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(hive_, path(key).c_str(), 0, KEY_SET_VALUE, &handle) != ERROR_SUCCESS) {
      return false;
    }
    const bool written = WriteString(handle, Widen(name).c_str(), value);
    RegCloseKey(handle);
    return written;
  }

  std::vector<std::string> subkeys(const std::string& key) override {
    std::vector<std::string> names;
    HKEY handle = nullptr;
    if (RegOpenKeyExW(hive_, path(key).c_str(), 0, KEY_ENUMERATE_SUB_KEYS, &handle) !=
        ERROR_SUCCESS) {
      return names;
    }
    // Key names are at most 255 characters.
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
      DWORD length = static_cast<DWORD>(std::size(name));
      if (RegEnumKeyExW(handle, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
          ERROR_SUCCESS) {
        break;
      }
      names.push_back(Narrow(std::wstring_view(name, length)));
    }
    RegCloseKey(handle);
    return names;
  }

  bool deleteKey(const std::string& key) override {
    return RegDeleteKeyW(hive_, path(key).c_str()) == ERROR_SUCCESS;
  }

 private:
  std::wstring path(const std::string& key) const { return Widen(base_ + key); }

  // A REG_SZ value is stored with its terminating zero.
  static bool WriteString(HKEY handle, const wchar_t* name, const std::string& value) {
    const std::wstring wide = Widen(value);
    if (wide.size() >= MAXDWORD / sizeof(wchar_t) - 1) return false;
    return RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                          static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }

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
