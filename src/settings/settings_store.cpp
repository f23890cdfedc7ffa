#include "settings/settings_store.h"

#include <cerrno>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

#include "base/error.h"
#include "base/file_facts.h"
#include "base/file_io.h"
#include "base/native_path.h"
#include "settings/ini_encoding.h"

namespace quillpress {

SettingsStore* Settings = nullptr;

namespace {

// A symbolic link on the way to the settings file that belongs to another user (not root): it is
// never followed, as the kernel's protected_symlinks would not follow it in a shared folder. The
// program follows the links itself, so that rule must be kept here.
struct ForeignLink {
  std::string link;
};

// The file that `path` names once every symbolic link on the way to it is followed (a link whose
// target is missing gives that target); `path` itself when it is no link. Throws ForeignLink at a
// link of another user's.
std::string ResolveLinks(const std::string& path) {
  namespace fs = std::filesystem;
  // Every read looks: most settings files are no link, which one look tells.
  if (!IsSymbolicLink(path)) return path;
  fs::path resolved = NativePath(path);
  std::error_code error;
  // A bound on the links followed, as the system has one: a loop of links ends here.
  for (int hop = 0; hop < 40 && fs::is_symlink(resolved, error); ++hop) {
    if (!LinkOwnedByUserOrRoot(resolved.string())) throw ForeignLink{resolved.string()};
    const fs::path target = fs::read_symlink(resolved, error);
    if (error) break;
    resolved = target.is_absolute() ? target : resolved.parent_path() / target;
  }
  return Utf8Path(resolved);
}

constexpr char kForeignLinkReason[] = "It is a symbolic link that belongs to another user";

}  // namespace

SettingsStore::SettingsStore(std::string path, bool createFolder,
                             std::chrono::milliseconds lockWait)
    : path_(std::move(path)), createFolder_(createFolder), lockWait_(lockWait) {}

void SettingsStore::setNoticeHandler(NoticeHandler handler) {
  std::lock_guard guard(mutex_);
  notice_ = std::move(handler);
}

std::string SettingsStore::RefreshLocked() const {
  // On Windows the file is looked at under the lock too: a writer's replacement of a file that is
  // open moves it aside for a moment.
  const ReadLock lock(path_ + ".lock", lockWait_);
  // Another user's link is read as no file at all, with a word about it.
  std::string file;
  try {
    file = ResolveLinks(path_);
  } catch (const ForeignLink& foreign) {
    const bool told = parsed_ && !parsedStamp_;
    document_ = IniDocument();
    parsed_ = true;
    parsedStamp_.reset();
    if (told) return {};
    return "The settings file \"" + path_ + "\" leads through a symbolic link that belongs to " +
           "another user (" + foreign.link + "): it is not read, and every option has its " +
           "default";
  }
  // A look at the file costs a system call; reading and parsing it, its whole size.
  const std::optional<FileStamp> stamp = StampOf(file);
  if (parsed_ && stamp == parsedStamp_) return {};
  document_ = IniDocument();
  // What the document now holds stands for the file until the file changes.
  parsed_ = true;
  parsedStamp_ = stamp;
  const std::string tooLarge = "The settings file \"" + path_ + "\" is larger than 1 MiB: it is " +
                               "not read, and every option has its default";
  if (!stamp) return {};
  if (stamp->size > kMaxFileSize) return tooLarge;
  try {
    document_ = IniDocument(DecodeIni(ReadWholeFile(file, kMaxFileSize)).text);
    return {};
  } catch (const std::system_error& error) {
    // It grew past the limit since it was looked at.
    if (error.code() == std::errc::file_too_large) return tooLarge;
  } catch (const std::exception&) {
    // Reading never fails: without the memory to parse the file, the defaults apply.
  }
  // Unreadable, or no regular file at all (a folder, a pipe): the defaults this time, and another
  // try at the next read.
  parsed_ = false;
  return {};
}

std::optional<std::string> SettingsStore::ReadValue(std::string_view section,
                                                    std::string_view key) const {
  std::optional<std::string> value;
  std::string notice;
  NoticeHandler handler;
  {
    std::lock_guard guard(mutex_);
    notice = RefreshLocked();
    if (!notice.empty()) handler = notice_;
    if (const std::optional<std::string_view> found = document_.Find(section, key)) {
      value = std::string(found->substr(0, kMaxValueLength));
    }
  }
  if (handler) handler(notice);
  return value;
}

void SettingsStore::WriteValue(std::string_view section, std::string_view key,
                               std::string_view value) {
  std::lock_guard guard(mutex_);
  try {
    // A settings file that is a symbolic link (into a dotfiles repository, say) stays one: the
    // file it points to is the one locked, read and replaced.
    const std::string file = ResolveLinks(path_);
    // A file that cannot be replaced (read-only, a folder, a device) is refused before the lock
    // file is made, which would only be left behind.
    ThrowUnlessReplaceable(file, InspectTarget(file));
    if (createFolder_) {
      std::error_code error;
      std::filesystem::create_directories(NativePath(file).parent_path(), error);
    }
    // Read, change and replace under the lock, so a concurrent writer's keys are never lost.
    const FileLock lock(file + ".lock", lockWait_);
    // Only a missing file starts empty: replacing a file that exists but cannot be read (or is
    // no regular file) would throw away every other setting in it.
    IniDocument document;
    // A file with a byte order mark keeps its encoding.
    IniEncoding encoding = IniEncoding::kPlain;
    try {
      DecodedIni decoded = DecodeIni(ReadWholeFile(file, kMaxFileSize));
      encoding = decoded.encoding;
      document = IniDocument(std::move(decoded.text));
    } catch (const std::system_error& error) {
      if (error.code() != std::errc::no_such_file_or_directory) throw;
    }
    WriteWholeFile(file, EncodeIni(document.WithValue(section, key, value), encoding),
                   AtomicFileWriter::Durability::kSync);
  } catch (const ForeignLink&) {
    throw Error("Unable to write to " + path_ + ". " + kForeignLinkReason);
  } catch (const LockTimeout& timeout) {
    throw Error("Unable to write to " + path_ + ". Another program keeps it locked (" +
                timeout.what() + ")");
  } catch (const std::system_error&) {
    throw Error("Unable to write to " + path_);
  } catch (const std::bad_alloc&) {
    throw Error("Unable to write to " + path_ + ". " + std::generic_category().message(ENOMEM));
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
