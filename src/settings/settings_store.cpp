#include "settings/settings_store.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "base/error.h"
#include "base/file_io.h"
#include "settings/file_lock.h"
#include "settings/ini_document.h"
#include "settings/ini_encoding.h"

namespace quillpress {

SettingsStore* Settings = nullptr;

namespace {

// The file that `path` names once every symbolic link on the way to it is followed (a link whose
// target is missing gives that target); `path` itself when it is no link.
std::string ResolveLinks(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path resolved = path;
  std::error_code error;
  // A bound on the links followed, as the system has one: a loop of links ends here.
  for (int hop = 0; hop < 40 && fs::is_symlink(resolved, error); ++hop) {
    const fs::path target = fs::read_symlink(resolved, error);
    if (error) break;
    resolved = target.is_absolute() ? target : resolved.parent_path() / target;
  }
  return resolved.string();
}

}  // namespace

SettingsStore::SettingsStore(std::string path, bool createFolder)
    : path_(std::move(path)), createFolder_(createFolder) {}

std::optional<std::string> SettingsStore::ReadValue(std::string_view section,
                                                    std::string_view key) const {
  std::lock_guard guard(mutex_);
  FileBytes bytes;
  try {
    const ReadLock lock(path_ + ".lock");
    bytes = ReadWholeFile(path_);
  } catch (const std::exception&) {
    // Missing, unreadable, too large, or no regular file at all (a directory, a pipe): every
    // option has its default.
    return std::nullopt;
  }
  const IniDocument document(DecodeIni(std::move(bytes)).text);
  const std::optional<std::string_view> value = document.Find(section, key);
  if (!value) return std::nullopt;
  return std::string(value->substr(0, kMaxValueLength));
}

void SettingsStore::WriteValue(std::string_view section, std::string_view key,
                               std::string_view value) {
  std::lock_guard guard(mutex_);
  try {
    // A settings file that is a symbolic link (into a dotfiles repository, say) stays one: the
    // file it points to is the one locked, read and replaced.
    const std::string file = ResolveLinks(path_);
    if (createFolder_) {
      std::error_code error;
      std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
    }
    // Read, change and replace under the lock, so a concurrent writer's keys are never lost.
    const FileLock lock(file + ".lock");
    // Only a missing file starts empty: replacing a file that exists but cannot be read (or is
    // no regular file) would throw away every other setting in it.
    IniDocument document;
    // A file with a byte order mark keeps its encoding.
    IniEncoding encoding = IniEncoding::kPlain;
    try {
      DecodedIni decoded = DecodeIni(ReadWholeFile(file));
      encoding = decoded.encoding;
      document = IniDocument(std::move(decoded.text));
    } catch (const std::system_error& error) {
      if (error.code() != std::errc::no_such_file_or_directory) throw;
    }
    WriteWholeFile(file, EncodeIni(document.WithValue(section, key, value), encoding),
                   AtomicFileWriter::Durability::kSync);
  } catch (const std::system_error&) {
    throw Error("Unable to write to " + path_);
  }
}

bool SettingsStore::ReadBool(std::string_view section, std::string_view key,
                             bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

int SettingsStore::ReadInteger(std::string_view section, std::string_view key,
                               int defaultValue) const {
  const std::optional<std::string> value = ReadValue(section, key);
  if (!value) return defaultValue;
  return ParseIniInteger(*value).value_or(defaultValue);
}

std::string SettingsStore::ReadString(std::string_view section, std::string_view key,
                                      std::string_view defaultValue) const {
  std::optional<std::string> value = ReadValue(section, key);
  return value ? std::move(*value) : std::string(defaultValue);
}

void SettingsStore::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteValue(section, key, value ? "1" : "0");
}

void SettingsStore::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteValue(section, key, std::to_string(value));
}

void SettingsStore::WriteString(std::string_view section, std::string_view key,
                                std::string_view value) {
  WriteValue(section, key, value);
}

void SettingsStore::UpdateFile() noexcept {}

}  // namespace quillpress
