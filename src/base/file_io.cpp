#include "base/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>

#include "base/file_facts.h"
#include "base/file_names.h"
#include "base/platform_io.h"
#include "base/temporary_files.h"

namespace quillpress {

using namespace sys;

void FreeBytes::operator()(char* bytes) const noexcept {
  std::free(bytes);
}

FileBytes FileBytes::Allocate(std::size_t capacity) {
  const std::size_t wanted = capacity + 1;  // never zero
  void* memory = nullptr;
#ifndef _WIN32
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  if (wanted >= 2 * kHugePage) {
    const std::size_t rounded = (wanted + kHugePage - 1) / kHugePage * kHugePage;
    memory = std::aligned_alloc(kHugePage, rounded);
#ifdef MADV_HUGEPAGE
    if (memory != nullptr) ::madvise(memory, rounded, MADV_HUGEPAGE);
#endif
  }
#endif
  if (memory == nullptr) memory = std::malloc(wanted);
  if (memory == nullptr) throw std::bad_alloc();
  FileBytes bytes;
  bytes.data.reset(static_cast<char*>(memory));
  return bytes;
}

FileBytes ReadWholeFile(const std::string& path, std::size_t limit) {
  StatBuf st{};
  const int fd = OpenRegularFile(path, st);
  struct Closer {
    int fd;
    ~Closer() { CloseFd(fd); }
  } closer{fd};
  if (static_cast<unsigned long long>(st.size) > limit) ThrowErrno(EFBIG, path);

  // One byte more than the file's size: the read that finds the end needs room too, and must
  // not make the buffer grow.
  std::size_t room = static_cast<std::size_t>(st.size) + 1;
  try {
    FileBytes bytes = FileBytes::Allocate(room);
    while (true) {
      if (bytes.size == room) {
        // The file grew since: keep reading into a larger buffer, up to one byte past the limit.
        if (bytes.size > limit) ThrowErrno(EFBIG, path);
        const std::size_t wanted = room < 65536 ? 65536 : room * 2;
        const std::size_t grown = wanted > limit ? limit + 1 : wanted;
        FileBytes larger = FileBytes::Allocate(grown);
        std::memcpy(larger.data.get(), bytes.data.get(), bytes.size);
        larger.size = bytes.size;
        bytes = std::move(larger);
        room = grown;
      }
      const long long got = ReadSome(fd, bytes.data.get() + bytes.size, room - bytes.size);
      if (got < 0) {
        if (errno == EINTR) continue;
        ThrowLastError(path);
      }
      if (got == 0) return bytes;
      bytes.size += static_cast<std::size_t>(got);
    }
  } catch (const std::bad_alloc&) {
    ThrowErrno(ENOMEM, path);
  }
}

bool IsRegularFile(const std::string& path) {
  StatBuf st{};
  return StatPath(path, &st) == 0 && IsRegularMode(st.mode);
}

bool PathExists(const std::string& path) {
  StatBuf st{};
  return StatPath(path, &st) == 0;
}

AtomicFileWriter::AtomicFileWriter(std::string target, Durability durability)
    : target_(std::move(target)), durability_(durability) {
  // Only a regular file is replaced: a device, a pipe or a socket would lose its place to a
  // document, and lend it its mode (a world-writable one, for /dev/null).
  const TargetFacts facts = InspectTarget(target_);
  ThrowUnlessReplaceable(target_, facts);

  // The temporary file sits in the target's folder, so that the final rename stays on one file
  // system. Where the system allows, it has no name until it is complete, so a process killed
  // meanwhile leaves nothing behind; a named one is removed on SIGINT, SIGTERM and SIGHUP (on
  // Windows on the console's interrupt and close events), and one that a killed process left is
  // swept away by a later write.
  folder_ = DirectoryPart(target_);
  SweepStaleTemporaries(folder_, FileNamePart(target_));
  // A document whose path is near the longest the system takes may have a shorter name than the
  // temporary file's: the folder is then reached by a short path of its own.
  folder_ = RoomyFolderPath(folder_, kTemporaryNameLength, &folderHandle_);
  place_ = folderHandle_ < 0 ? target_ : folder_ + FileNamePart(target_);
  fd_ = CreateUnnamed(folder_);
  if (fd_ >= 0) {
    unnamed_ = true;
  } else {
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
      // Registered before the file exists, so that no signal finds it made but unregistered.
      std::string name = TemporaryName(folder_);
      RegisterTemporary(name);
      fd_ = CreateExclusive(name, 0666);
      if (fd_ >= 0) {
        temporary_ = std::move(name);
        break;
      }
      const std::error_code error = LastError();
      UnregisterTemporary(name);
      if (error != std::errc::file_exists) ThrowError(error, target_);
    }
    if (fd_ < 0) ThrowErrno(EEXIST, target_);
  }
  // A new document has the usual mode (0666 less the umask); a replaced one keeps its own
  // permission bits.
  if (facts.kind == TargetKind::kRegular) KeepMode(fd_, facts.mode & 0777);
}

AtomicFileWriter::~AtomicFileWriter() {
  discard();
  if (folderHandle_ >= 0) CloseFd(folderHandle_);
}

void AtomicFileWriter::write(std::string_view bytes) {
  if (fd_ < 0) ThrowErrno(EBADF, target_);
  const char* from = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const long long put = WriteSome(fd_, from, left);
    if (put < 0) {
      if (errno == EINTR) continue;
      const std::error_code error = LastError();
      discard();
      ThrowError(error, target_);
    }
    from += put;
    left -= static_cast<std::size_t>(put);
  }
}

void AtomicFileWriter::commit(const MayReplace& may) {
  if (fd_ < 0) ThrowErrno(EBADF, target_);
  if (durability_ == Durability::kSync && SyncFd(fd_) != 0) {
    const std::error_code error = LastError();
    discard();
    ThrowError(error, target_);
  }
  if (unnamed_) {
    // Named at last, under a temporary name: a link cannot replace an existing target. The name
    // is registered before the file has it, so that no signal finds it named but unregistered.
    for (int attempt = 0; attempt < 100 && temporary_.empty(); ++attempt) {
      std::string name = TemporaryName(folder_);
      RegisterTemporary(name);
      if (NameUnnamed(fd_, name) == 0) {
        temporary_ = std::move(name);
        continue;
      }
      const std::error_code error = LastError();
      UnregisterTemporary(name);
      if (error != std::errc::file_exists) {
        discard();
        ThrowError(error, target_);
      }
    }
    if (temporary_.empty()) {
      discard();
      ThrowErrno(EEXIST, target_);
    }
  }
  const int fd = fd_;
  fd_ = -1;
  if (CloseFd(fd) != 0) {
    const std::error_code error = LastError();
    discard();
    ThrowError(error, target_);
  }
  // What took the target's place meanwhile is looked at again: a special file is still refused.
  try {
    ThrowUnlessReplaceable(target_, InspectTarget(target_));
  } catch (const std::system_error&) {
    discard();
    throw;
  }
  if (MoveTemporaryIntoPlace(temporary_, place_, may) != 0) {
    std::error_code error = LastError();
    if (error == std::errc::file_exists && may.kind != MayReplace::Kind::kAnything) {
      error = DocumentConflictError(may.kind == MayReplace::Kind::kNothing
                                        ? DocumentConflict::kAppeared
                                        : DocumentConflict::kReplacedSinceAsked);
    }
    discard();
    ThrowError(error, target_);
  }
  temporary_.clear();
}

void AtomicFileWriter::discard() noexcept {
  if (fd_ >= 0) {
    CloseFd(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    RemoveFile(temporary_);
    UnregisterTemporary(temporary_);
    temporary_.clear();
  }
}

void WriteWholeFile(const std::string& path, std::string_view bytes,
                    AtomicFileWriter::Durability durability) {
  AtomicFileWriter writer(path, durability);
  writer.write(bytes);
  writer.commit();
}

}  // namespace quillpress
