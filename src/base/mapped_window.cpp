#include "base/mapped_window.h"

#ifdef _WIN32

namespace quillpress {

// Windows reads files through the buffer: a mapped view there could not survive the file being
// cut short, and the input is opened so that nobody can.
std::unique_ptr<MappedWindow> MappedWindow::Open(int, std::uint64_t) {
  return nullptr;
}
MappedWindow::~MappedWindow() = default;
const char* MappedWindow::at(std::uint64_t, std::size_t) {
  return nullptr;
}
bool MappedWindow::lost() const {
  return false;
}

}  // namespace quillpress

#else

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

namespace quillpress {

namespace {

// What the SIGBUS handler knows of the windows that are mapped: their address ranges, and whether
// a page of one was lost. A fixed table, read by the handler without locks.
struct Slot {
  std::atomic<bool> used{false};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> lost{false};
};
constexpr int kSlots = 16;
Slot gSlots[kSlots];
std::uintptr_t gPageSize = 4096;
struct sigaction gPrevious {};

// A window moves in steps of this much; at most this much of the file is mapped per window.
constexpr std::size_t kWindowSize = std::size_t{4} << 20;

// Puts a page of zeros over a lost page of a window, so that the access that faulted reads zeros
// when it is repeated. False when the address is in no window.
bool ReplaceLostPage(std::uintptr_t address) {
  for (Slot& slot : gSlots) {
    if (address < slot.begin.load(std::memory_order_acquire) ||
        address >= slot.end.load(std::memory_order_acquire)) {
      continue;
    }
    void* const page = reinterpret_cast<void*>(address & ~(gPageSize - 1));
    if (::mmap(page, gPageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) ==
        MAP_FAILED) {
      return false;
    }
    slot.lost.store(true, std::memory_order_release);
    return true;
  }
  return false;
}

void OnBusError(int signal, siginfo_t* info, void* context) {
  if (info != nullptr && info->si_code > 0 &&
      ReplaceLostPage(reinterpret_cast<std::uintptr_t>(info->si_addr))) {
    return;
  }
  // Not ours: whoever handled it before does, or the default action ends the process as it
  // would have without us (a fault repeats when the handler returns; a sent signal is raised).
  if ((gPrevious.sa_flags & SA_SIGINFO) != 0 && gPrevious.sa_sigaction != nullptr) {
    gPrevious.sa_sigaction(signal, info, context);
  } else if (gPrevious.sa_handler != SIG_DFL && gPrevious.sa_handler != SIG_IGN) {
    gPrevious.sa_handler(signal);
  } else {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGBUS, &fallback, nullptr);
    if (info == nullptr || info->si_code <= 0) ::raise(signal);
  }
}

bool InstallHandler() {
  static const bool installed = [] {
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page > 0) gPageSize = static_cast<std::uintptr_t>(page);
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, &gPrevious) == 0;
  }();
  return installed;
}

int ClaimSlot() {
  for (int i = 0; i < kSlots; ++i) {
    if (!gSlots[i].used.exchange(true, std::memory_order_acq_rel)) {
      gSlots[i].lost.store(false, std::memory_order_release);
      return i;
    }
  }
  return -1;
}

}  // namespace

std::unique_ptr<MappedWindow> MappedWindow::Open(int fd, std::uint64_t size) {
  if (size == 0 || !InstallHandler()) return nullptr;
  const int slot = ClaimSlot();
  if (slot < 0) return nullptr;
  std::unique_ptr<MappedWindow> window(new MappedWindow(fd, size, slot));
  try {
    window->map(0, 1);
  } catch (const std::system_error&) {
    return nullptr;  // read through the buffer instead
  }
  return window;
}

MappedWindow::MappedWindow(int fd, std::uint64_t size, int slot)
    : fd_(fd), size_(size), slot_(slot) {}

MappedWindow::~MappedWindow() {
  unmap();
  gSlots[slot_].used.store(false, std::memory_order_release);
}

const char* MappedWindow::at(std::uint64_t offset, std::size_t n) {
  if (base_ == nullptr || offset < start_ || offset - start_ + n > span_) map(offset, n);
  return base_ + (offset - start_);
}

bool MappedWindow::lost() const {
  return gSlots[slot_].lost.load(std::memory_order_acquire);
}

void MappedWindow::map(std::uint64_t offset, std::size_t n) {
  unmap();
  const std::uint64_t start = offset & ~static_cast<std::uint64_t>(gPageSize - 1);
  const std::uint64_t wanted = std::max<std::uint64_t>(kWindowSize, offset - start + n);
  const auto span = static_cast<std::size_t>(std::min(wanted, size_ - start));
  int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
  flags |= MAP_POPULATE;  // the pages at once: one call instead of a fault per few pages
#endif
  void* const base = ::mmap(nullptr, span, PROT_READ, flags, fd_, static_cast<off_t>(start));
  if (base == MAP_FAILED) throw std::system_error(errno, std::generic_category(), "mmap");
  base_ = static_cast<char*>(base);
  span_ = span;
  start_ = start;
  const auto begin = reinterpret_cast<std::uintptr_t>(base_);
  gSlots[slot_].begin.store(begin, std::memory_order_release);
  gSlots[slot_].end.store(begin + span_, std::memory_order_release);
}

void MappedWindow::unmap() {
  if (base_ == nullptr) return;
  gSlots[slot_].end.store(0, std::memory_order_release);
  gSlots[slot_].begin.store(0, std::memory_order_release);
  ::munmap(base_, span_);
  base_ = nullptr;
  span_ = 0;
}

}  // namespace quillpress

#endif
