// Preloaded into the program by the end-to-end tests (LD_PRELOAD): it pauses the job between its
// two readings of the input and changes the input there, which makes a change while the input is
// read happen at one known moment.
//
// The job moves to the start of the input before each reading; at its second such move on the
// file QUILLPRESS_TEST_PAUSE_FILE names, the change is made:
//   QUILLPRESS_TEST_PAUSE_COMMAND   a shell command run then (it must succeed);
//   QUILLPRESS_TEST_PAUSE_MAP_WRITE bytes written then at the file's start through a shared
//                                   mapping, made and written to when the program started, so
//                                   that the write changes none of the file's times.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int moves = 0;
char* mapped = nullptr;

__attribute__((constructor)) void MapTheFile() {
  const char* file = getenv("QUILLPRESS_TEST_PAUSE_FILE");
  if (file == nullptr || getenv("QUILLPRESS_TEST_PAUSE_MAP_WRITE") == nullptr) return;
  const int fd = open(file, O_RDWR | O_CLOEXEC);
  if (fd < 0) abort();
  void* map = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (map == MAP_FAILED) abort();
  mapped = static_cast<char*>(map);
  static_cast<volatile char*>(map)[0] = mapped[0];  // the page is written to, once, now
}

void ChangeAtTheSecondMove(int fd) {
  const char* file = getenv("QUILLPRESS_TEST_PAUSE_FILE");
  if (file == nullptr) return;
  char link[64];
  char path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n < 0) return;
  path[n] = '\0';
  if (strcmp(path, file) != 0 || ++moves != 2) return;
  const char* command = getenv("QUILLPRESS_TEST_PAUSE_COMMAND");
  if (command != nullptr && system(command) != 0) abort();
  const char* bytes = getenv("QUILLPRESS_TEST_PAUSE_MAP_WRITE");
  if (bytes != nullptr) memcpy(mapped, bytes, strlen(bytes));
}

}  // namespace

extern "C" off_t lseek(int fd, off_t offset, int whence) {
  using Lseek = off_t (*)(int, off_t, int);
  static const auto next = reinterpret_cast<Lseek>(dlsym(RTLD_NEXT, "lseek"));
  ChangeAtTheSecondMove(fd);
  return next(fd, offset, whence);
}

extern "C" off_t lseek64(int fd, off_t offset, int whence) {
  return lseek(fd, offset, whence);
}
