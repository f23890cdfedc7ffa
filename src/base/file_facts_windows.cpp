#include <windows.h>

#include <filesystem>
#include <system_error>

#include "base/file_facts.h"
#include "base/native_path.h"
#include "base/platform_io.h"
#include "base/windows_errors.h"

namespace quillpress {

namespace {

// A path longer than the system lets a program look at (MAX_PATH) counts as nothing there, as
// it always has here: the rename into place tells whether it can be written.
bool NothingThere(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_FILENAME_EXCED_RANGE;
}

[[noreturn]] void ThrowWindowsError(DWORD error, const std::string& path) {
  sys::FailWindows(error);
  sys::ThrowLastError(path);
}

// A handle to what `path` leads to, links followed, that allows no more than looking at it;
// INVALID_HANDLE_VALUE and the system's error when there is none.
HANDLE OpenToLookAt(const std::string& path) {
  // Folders open only with backup semantics.
  return CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::int64_t TimeValue(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                   time.dwLowDateTime);
}

}  // namespace

// A device (NUL, COM1) or a named pipe opens as a file of another type than a disk file's; a link
// (a reparse point) whose target is missing has attributes of its own but opens to nothing.
TargetFacts InspectTarget(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  const DWORD attributesError = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
  const HANDLE handle = OpenToLookAt(path);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (!NothingThere(error)) ThrowWindowsError(error, path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      return {TargetKind::kDanglingLink, 0};
    }
    if (attributes == INVALID_FILE_ATTRIBUTES && !NothingThere(attributesError)) {
      ThrowWindowsError(attributesError, path);
    }
    return {};
  }
  TargetFacts facts;
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK: {
      BY_HANDLE_FILE_INFORMATION info{};
      if (!GetFileInformationByHandle(handle, &info)) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        ThrowWindowsError(error, path);
      }
      const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      const bool readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
      facts.kind = folder ? TargetKind::kFolder : TargetKind::kRegular;
      facts.mode = readOnly ? 0444 : 0666;
      break;
    }
    case FILE_TYPE_CHAR:
      facts.kind = TargetKind::kDevice;
      break;
    case FILE_TYPE_PIPE:
      facts.kind = TargetKind::kPipe;
      break;
    default:
      facts.kind = TargetKind::kOther;
      break;
  }
  CloseHandle(handle);
  return facts;
}

std::optional<FileStamp> StampOf(const std::string& path) {
  const HANDLE handle = OpenToLookAt(path);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known =
      GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  if (!known) return std::nullopt;
  FileStamp stamp;
  stamp.device = info.dwVolumeSerialNumber;
  stamp.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  stamp.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  stamp.modified = TimeValue(info.ftLastWriteTime);
  return stamp;
}

bool OnlyOwnerMayChange(const std::string&) {
  return true;
}

bool IsSymbolicLink(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_symlink(NativePath(path), error);
}

bool LinkOwnedByUserOrRoot(const std::string&) {
  return true;
}

// Names that differ in case alone are one file on the usual Windows file systems; the identity
// catches the rest (a link, a short name, another spelling of the folder).
bool SameFile(const std::string& a, const std::string& b) {
  // Compared in UTF-16, as the file system compares them (the names are UTF-8 inside).
  if (CompareStringOrdinal(Widen(a).c_str(), -1, Widen(b).c_str(), -1, TRUE) == CSTR_EQUAL) {
    return StampOf(a).has_value();
  }
  const std::optional<FileStamp> first = StampOf(a);
  const std::optional<FileStamp> second = first ? StampOf(b) : std::nullopt;
  return second && SameIdentity(*first, *second);
}

}  // namespace quillpress
