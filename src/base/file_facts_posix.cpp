#include <sys/stat.h>

#include <cerrno>
#include <system_error>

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

bool NothingThere(int error) {
  return error == ENOENT;
}

}  // namespace

TargetFacts InspectTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (NothingThere(errno)) return {};
    throw std::system_error(errno, std::generic_category(), path);
  }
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
  stamp.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.changed = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return stamp;
}

bool SameFile(const std::string& a, const std::string& b) {
  const std::optional<FileStamp> first = StampOf(a);
  const std::optional<FileStamp> second = first ? StampOf(b) : std::nullopt;
  return second && SameIdentity(*first, *second);
}

}  // namespace quillpress
