#include "base/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>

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

FileBytes ReadWholeFile(const std::string& path) {
  StatBuf st{};
  const int fd = OpenRegularFile(path, st);
  struct Closer {
    int fd;
    ~Closer() { CloseFd(fd); }
  } closer{fd};

  // One byte more than the file's size: the read that finds the end needs room too, and must
  // not make the buffer grow.
  std::size_t room = static_cast<std::size_t>(st.st_size) + 1;
  try {
    FileBytes bytes = FileBytes::Allocate(room);
    while (true) {
      if (bytes.size == room) {
        // The file grew since: keep reading into a larger buffer.
        const std::size_t grown = room < 65536 ? 65536 : room * 2;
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
  return StatPath(path, &st) == 0 && IsRegularMode(st.st_mode);
}

bool PathExists(const std::string& path) {
  StatBuf st{};
  return StatPath(path, &st) == 0;
}

AtomicFileWriter::AtomicFileWriter(std::string target, Durability durability)
    : target_(std::move(target)), durability_(durability) {
  StatBuf st{};
  const bool exists = StatPath(target_, &st) == 0;
  if (exists && IsDirectoryMode(st.st_mode)) ThrowErrno(EISDIR, target_);
  if (exists && IsReadOnlyMode(target_, st.st_mode)) ThrowErrno(EACCES, target_);

  // The temporary file sits in the target's folder, so that the final rename stays on one file
  // system. Where the system allows, it has no name until it is complete, so a process killed
  // meanwhile leaves nothing behind; a named one is removed on SIGINT, SIGTERM and SIGHUP (on
  // Windows on the console's interrupt and close events), and one that a killed process left is
  // swept away by a later write.
  folder_ = DirectoryPart(target_);
  SweepStaleTemporaries(folder_, FileNamePart(target_));
  fd_ = CreateUnnamed(folder_);
  if (fd_ >= 0) {
    unnamed_ = true;
  } else {
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
      temporary_ = TemporaryName(folder_);
      fd_ = CreateExclusive(temporary_, 0666);
      if (fd_ < 0 && errno != EEXIST) ThrowLastError(target_);
    }
    if (fd_ < 0) ThrowErrno(EEXIST, target_);
    RegisterTemporary(temporary_);
  }
  if (exists) KeepMode(fd_, static_cast<unsigned>(st.st_mode));
  buffer_.reserve(kBufferSize);
}

AtomicFileWriter::~AtomicFileWriter() {
  discard();
}

void AtomicFileWriter::write(std::string_view bytes) {
  // A large piece (a block of paragraphs made on another thread) goes to the file as it is,
  // after what is pending: copying it into the buffer first would cost more than a second write.
  if (bytes.size() >= kBufferSize / 4) {
    if (!buffer_.empty()) flush();
    writeOut(bytes);
    return;
  }
  if (buffer_.size() + bytes.size() > kBufferSize) flush();
  buffer_.append(bytes);
}

void AtomicFileWriter::flush() {
  writeOut(buffer_);
  buffer_.clear();
}

void AtomicFileWriter::writeOut(std::string_view bytes) {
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

void AtomicFileWriter::commit() {
  if (fd_ < 0) ThrowErrno(EBADF, target_);
  flush();
  if (durability_ == Durability::kSync && SyncFd(fd_) != 0) {
    const std::error_code error = LastError();
    discard();
    ThrowError(error, target_);
  }
  if (unnamed_) {
    // Named at last, under a temporary name: a link cannot replace an existing target.
    for (int attempt = 0; attempt < 100 && temporary_.empty(); ++attempt) {
      std::string name = TemporaryName(folder_);
      if (NameUnnamed(fd_, name) == 0) {
        temporary_ = std::move(name);
        RegisterTemporary(temporary_);
      } else if (errno != EEXIST) {
        const std::error_code error = LastError();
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
  if (MoveTemporaryIntoPlace(temporary_, target_) != 0) {
    const std::error_code error = LastError();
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
    std::remove(temporary_.c_str());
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
