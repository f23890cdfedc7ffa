/*
 * Describes what a path leads to: its kind and permission bits, who may change it, and whether two
 * paths reach one file. The stat calls follow symbolic links and the lstat calls look at the link
 * itself, so the choice between them decides what an answer is about. InspectTarget throws for
 * errors other than a missing file; the other public functions turn a failed look into false or an
 * empty result.
 */
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/file_facts.h"

namespace quillpress {

namespace {

TargetKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return TargetKind::kRegular;
  if (S_ISDIR(mode)) return TargetKind::kFolder;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return TargetKind::kDevice;
  if (S_ISFIFO(mode)) return TargetKind::kPipe;
  if (S_ISSOCK(mode)) return TargetKind::kSocket;
  return TargetKind::kOther;
}

// A path that runs through a regular file gives ENOTDIR, which does not count here, so
// InspectTarget throws it.
bool NothingThere(int error) {
  return error == ENOENT;
}

bool UserOrRoot(uid_t owner) {
  return owner == 0 || owner == ::geteuid();
}

// Whether the group `group` holds the account `owner` alone: the account's own primary group of
// its name (Debian's user private groups), with no other member listed.
bool GroupOfOwnerAlone(gid_t group, uid_t owner) {
  // sysconf gives -1 when it has no figure, hence the fallback size. A failed lookup answers
  // false, the stricter result.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
  struct passwd account {};
  struct passwd* user = nullptr;
  if (::getpwuid_r(owner, &account, buffer.data(), buffer.size(), &user) != 0 || user == nullptr ||
      user->pw_gid != group) {
    return false;
  }
  const std::string name = user->pw_name;
  size = ::sysconf(_SC_GETGR_R_SIZE_MAX);
  std::vector<char> groupBuffer(static_cast<std::size_t>(size > 0 ? size : 16384));
  struct group entry {};
  struct group* found = nullptr;
  if (::getgrgid_r(group, &entry, groupBuffer.data(), groupBuffer.size(), &found) != 0 ||
      found == nullptr || name != found->gr_name) {
    return false;
  }
  // The owner's own name in the list does no harm.
  for (char** member = found->gr_mem; member != nullptr && *member != nullptr; ++member) {
    if (name != *member) return false;
  }
  return true;
}

}  // namespace

bool OnlyOwnerMayChange(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !UserOrRoot(st.st_uid)) return false;
  if ((st.st_mode & S_IWOTH) != 0) return false;
  // Mode 0644 passes at once, 0664 depends on the group, and 0666 was turned away above.
  return (st.st_mode & S_IWGRP) == 0 || GroupOfOwnerAlone(st.st_gid, st.st_uid);
}

bool IsSymbolicLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool LinkOwnedByUserOrRoot(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  // A path that is no link passes whatever its owner.
  return !S_ISLNK(st.st_mode) || UserOrRoot(st.st_uid);
}

TargetFacts InspectTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (NothingThere(errno)) return {};
    throw std::system_error(errno, std::generic_category(), path);
  }
  // For a link, st is overwritten with the target's facts, so the kind and mode below are the
  // target's.
  if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) {
    if (NothingThere(errno)) return {TargetKind::kDanglingLink, 0};
    throw std::system_error(errno, std::generic_category(), path);
  }
  return {KindOfMode(st.st_mode), static_cast<unsigned>(st.st_mode & 07777)};
}

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  FileStamp stamp;
  stamp.device = static_cast<std::uint64_t>(st.st_dev);
  stamp.file = static_cast<std::uint64_t>(st.st_ino);
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  // Widened before multiplying, so the product is 64-bit: 2 s and 5 ns give 2000000005.
  stamp.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.changed = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return stamp;
}

bool SameFile(const std::string& a, const std::string& b) {
  const std::optional<FileStamp> first = StampOf(a);
  // Two missing files are not the same file.
  const std::optional<FileStamp> second = first ? StampOf(b) : std::nullopt;
  return second && SameIdentity(*first, *second);
}

}  // namespace quillpress
