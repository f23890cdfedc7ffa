// The settings store and its file: defaults, refused writes, threads and processes.
#include <sys/stat.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#else
#include <windows.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"
#include "base/executable_path.h"
#include "base/file_names.h"
#include "settings/keys.h"
#include "settings/locations.h"
#include "settings/settings_store.h"
#include "test_support.h"

namespace quillpress {
namespace {

using testing::ListDir;
using testing::ReadFile;
using testing::TempDir;

// Every option reads as its default.
void ExpectDefaults(const SettingsStore& store) {
  using namespace keys;
  EXPECT_FALSE(store.ReadBool(kMain, kEntities, kEntitiesDefault));
  EXPECT_TRUE(store.ReadBool(kMain, kBoldItalic, kBoldItalicDefault));
  EXPECT_TRUE(store.ReadBool(kMain, kURL, kURLDefault));
  EXPECT_FALSE(store.ReadBool(kMain, kIncludeCSS, kIncludeCSSDefault));
  EXPECT_EQ(store.ReadString(kMain, kCSSFile, kCSSFileDefault), "");
  EXPECT_FALSE(store.ReadBool(kMain, kJoinParagraphs, kJoinParagraphsDefault));
  EXPECT_EQ(store.ReadInteger(kMain, kMinLineLength, kMinLineLengthDefault), 50);
}

// Expects `write` to throw the store's refusal, naming the file's full path.
template <typename Write>
void ExpectRefused(const SettingsStore& store, Write write) {
  try {
    write();
    ADD_FAILURE() << "the write to " << store.path() << " was not refused";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "Unable to write to " + store.path());
  }
}

TEST(SettingsStore, NoFileGivesTheDefaultsAndReadingCreatesNothing) {
  TempDir dir;
  SettingsStore store(dir.file("quillpress.ini"));
  ExpectDefaults(store);
  EXPECT_TRUE(ListDir(dir.path()).empty());
  store.UpdateFile();
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

TEST(SettingsStore, FilesWithoutUsableContentGiveTheDefaults) {
  TempDir dir;
  const std::string garbage("\0\xff[Main\r\n=\r\n[]]]\r\n\0URL=0\r\n[\r\n", 26);
  for (const std::string& content :
       {std::string(), garbage, std::string("URL=0\r\nMinLineLength=9\r\n"),
        std::string("[Mainly]\r\nURL=0\r\n"), std::string(100000, '\n')}) {
    SettingsStore store(dir.write("s.ini", content));
    ExpectDefaults(store);
    // A write still works and keeps what was there.
    store.WriteInteger(keys::kMain, keys::kMinLineLength, 60);
    EXPECT_EQ(store.ReadInteger(keys::kMain, keys::kMinLineLength, 50), 60);
    EXPECT_EQ(ReadFile(store.path()).substr(0, content.size()), content);
  }
}

// A place the settings cannot be written to: every write is refused with the file's full path,
// and the place is left as it was, without a lock file.
struct RefusedWriteCase {
  const char* name;
  const char* file;     // the settings file, inside the test's folder
  const char* content;  // written there first; nullptr for no file
  // Makes the place refuse writes.
  void (*arrange)(const TempDir& dir, const std::string& path);
  bool readsTheFile;  // false: a read gives the defaults
  // Permission bits stop every user but root: run as a user they stop.
  bool asUnprivilegedUser = false;
  // Found out only under the lock: the lock file stays, as after every write.
  bool refusedUnderTheLock = false;
};

void PrintTo(const RefusedWriteCase& c, std::ostream* out) {
  *out << c.name;
}

constexpr char kKept[] = "[Main]\r\nURL=0\r\n";

const RefusedWriteCase kRefusedWrites[] = {
    {"DirectoryInPlaceOfTheFile", "quillpress.ini", nullptr,
     [](const TempDir&, const std::string& path) { std::filesystem::create_directory(path); },
     false},
    {"MissingFolder", "gone/quillpress.ini", nullptr, [](const TempDir&, const std::string&) {},
     false},
    {"LockFileThatCannotBeOpened", "s.ini", kKept,
     [](const TempDir&, const std::string& path) {
       std::filesystem::create_directory(path + ".lock");
     },
     true},
    // A file without write bits is refused even for root.
    {"ReadOnlyFile", "s.ini", kKept,
     [](const TempDir&, const std::string& path) { ASSERT_EQ(::chmod(path.c_str(), 0444), 0); },
     true},
#ifndef _WIN32
    // Opening a pipe for reading would wait for a writer forever.
    {"PipeInPlaceOfTheFile", "quillpress.ini", nullptr,
     [](const TempDir&, const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
     false},
    {"FolderWithoutWriteRight", "s.ini", kKept,
     [](const TempDir& dir, const std::string&) {
       ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
     },
     true, true},
    // Replacing a file that exists but cannot be read would lose every other setting in it.
    {"UnreadableFile", "s.ini", kKept,
     [](const TempDir&, const std::string& path) { ASSERT_EQ(::chmod(path.c_str(), 0200), 0); },
     false, true, true},
#endif
};

class SettingsStoreRefusesWrites : public ::testing::TestWithParam<RefusedWriteCase> {};

TEST_P(SettingsStoreRefusesWrites, AndLeavesThePlaceAsItWas) {
  namespace fs = std::filesystem;
  const RefusedWriteCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.file(c.file);
  if (c.content != nullptr) dir.write(c.file, c.content);
  c.arrange(dir, path);
  const auto run = [&] {
    const fs::file_type kind = fs::symlink_status(path).type();
    std::vector<std::string> listed = ListDir(dir.path());
    if (c.refusedUnderTheLock) {
      listed.push_back(std::string(c.file) + ".lock");
      std::sort(listed.begin(), listed.end());
    }
    SettingsStore store(path);
    if (c.readsTheFile) {
      EXPECT_FALSE(store.ReadBool(keys::kMain, keys::kURL, true));
    } else {
      ExpectDefaults(store);
    }
    ExpectRefused(store, [&] { store.WriteBool(keys::kMain, keys::kEntities, true); });
    ExpectRefused(store, [&] { store.WriteString(keys::kMain, keys::kCSSFile, "x.css"); });
    EXPECT_EQ(fs::symlink_status(path).type(), kind);
    EXPECT_EQ(ListDir(dir.path()), listed);
    if (c.content != nullptr) {
      std::error_code ignored;
      fs::permissions(path, fs::perms::owner_read, fs::perm_options::add, ignored);
      EXPECT_EQ(ReadFile(path), c.content);
    }
  };
#ifndef _WIN32
  if (c.asUnprivilegedUser) {
    testing::RunAsUnprivilegedUser(dir.path(), run);
    return;
  }
#endif
  run();
}

INSTANTIATE_TEST_SUITE_P(Places, SettingsStoreRefusesWrites, ::testing::ValuesIn(kRefusedWrites),
                         [](const auto& param) { return std::string(param.param.name); });

// Permission bits, symbolic links and fork() are POSIX's; Windows has its own cases below.
#ifndef _WIN32
TEST(SettingsStore, WritesKeepThePermissionBits) {
  TempDir dir;
  SettingsStore store(dir.write("s.ini", ""));
  ASSERT_EQ(::chmod(store.path().c_str(), 0640), 0);
  store.WriteBool(keys::kMain, keys::kURL, false);
  struct stat st {};
  ASSERT_EQ(::stat(store.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(SettingsStore, WritesThroughASymbolicLink) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.path() / "dotfiles");
  const std::string real = dir.write("dotfiles/quillpress.ini", "[Main]\r\nURL=0\r\n");
  const std::string link = dir.file("quillpress.ini");
  std::filesystem::create_symlink("dotfiles/quillpress.ini", link);
  SettingsStore store(link);
  store.WriteBool(keys::kMain, keys::kEntities, true);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(testing::ReadFile(real), "[Main]\r\nURL=0\r\nEntities=1\r\n");
  EXPECT_TRUE(store.ReadBool(keys::kMain, keys::kEntities, false));
  // A link to a file that does not exist yet creates it where the link points.
  const std::string dangling = dir.file("new.ini");
  std::filesystem::create_symlink("dotfiles/new.ini", dangling);
  SettingsStore(dangling).WriteInteger(keys::kMain, keys::kMinLineLength, 7);
  EXPECT_EQ(testing::ReadFile(dir.file("dotfiles/new.ini")), "[Main]\r\nMinLineLength=7\r\n");
}

// Another user's link (here nobody's) is never followed, on the way to the file or as the file:
// the file it leads to (the user's ~/.bashrc, say) is neither read nor written.
TEST(SettingsStore, NeverFollowsAnotherUsersLink) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to nobody";
  struct Case {
    const char* name;
    std::string hops;  // "theirs" or "mine,theirs"
  };
  for (const Case& c : {Case{"TheirLink", "theirs"}, Case{"MyLinkToTheirs", "mine,theirs"}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string bashrc = dir.write("bashrc", "[Main]\nEntities=1\nexport PATH\n");
    const std::string theirs = dir.file("theirs.ini");
    std::filesystem::create_symlink(bashrc, theirs);
    ASSERT_EQ(::lchown(theirs.c_str(), 65534, 65534), 0);
    std::string path = theirs;
    if (std::string(c.hops) == "mine,theirs") {
      path = dir.file("quillpress.ini");
      std::filesystem::create_symlink(theirs, path);
    }
    SettingsStore store(path);
    std::vector<std::string> notices;
    store.setNoticeHandler([&](const std::string& notice) { notices.push_back(notice); });
    EXPECT_FALSE(store.ReadBool(keys::kMain, keys::kEntities, false));
    EXPECT_FALSE(store.ReadBool(keys::kMain, keys::kEntities, false));
    EXPECT_EQ(notices, std::vector<std::string>{
                           "The settings file \"" + path +
                           "\" leads through a symbolic link that belongs to another user (" +
                           theirs + "): it is not read, and every option has its default"});
    try {
      store.WriteBool(keys::kMain, keys::kURL, false);
      ADD_FAILURE() << "written";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), "Unable to write to " + path +
                                           ". It is a symbolic link that belongs to another user");
    }
    EXPECT_EQ(ReadFile(bashrc), "[Main]\nEntities=1\nexport PATH\n");
    EXPECT_EQ(ListDir(dir.path()).size(), path == theirs ? 2u : 3u);
  }
}
#endif

// A file larger than any real one is not read: every option has its default, the notice is given
// once for as long as the file stays so, and a write is refused rather than lose what it holds.
TEST(SettingsStore, AFileOverTheLimitGivesTheDefaultsAndOneNotice) {
  TempDir dir;
  const std::string path = dir.write("s.ini", "[Main]\r\nURL=0\r\n");
  std::filesystem::resize_file(path, SettingsStore::kMaxFileSize + 1);
  SettingsStore store(path);
  std::vector<std::string> notices;
  store.setNoticeHandler([&](const std::string& notice) { notices.push_back(notice); });
  ExpectDefaults(store);
  ExpectRefused(store, [&] { store.WriteBool(keys::kMain, keys::kEntities, true); });
  EXPECT_EQ(notices, std::vector<std::string>{"The settings file \"" + path +
                                              "\" is larger than 1 MiB: it is not read, and "
                                              "every option has its default"});
  // At the limit it is read again, without a notice.
  std::filesystem::resize_file(path, SettingsStore::kMaxFileSize);
  EXPECT_FALSE(store.ReadBool(keys::kMain, keys::kURL, true));
  EXPECT_EQ(notices.size(), 1u);
}

// The parsed file is kept between reads, and every way of changing the file is seen by the next
// read all the same.
TEST(SettingsStore, EveryChangeOfTheFileIsSeenByTheNextRead) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    void (*change)(const TempDir& dir, const std::string& path);
  };
  const Case cases[] = {
      {"replaced by a new file",
       [](const TempDir& dir, const std::string& path) {
         fs::rename(dir.write("new.ini", "[Main]\r\nURL=1\r\n"), path);
       }},
      {"rewritten in place at another size",
       [](const TempDir& dir, const std::string&) {
         dir.write("s.ini", "[Main]\r\nURL=1\r\nBoldItalic=1\r\n");
       }},
#ifndef _WIN32
      // Its change time still moves.
      {"rewritten in place at the same size, the modification time put back",
       [](const TempDir& dir, const std::string& path) {
         const auto written = fs::last_write_time(path);
         dir.write("s.ini", "[Main]\r\nURL=1\r\n");
         fs::last_write_time(path, written);
       }},
#endif
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.write("s.ini", "[Main]\r\nURL=0\r\n");
    SettingsStore store(path);
    EXPECT_FALSE(store.ReadBool(keys::kMain, keys::kURL, true)) << c.name;
    EXPECT_FALSE(store.ReadBool(keys::kMain, keys::kURL, true)) << c.name;
    c.change(dir, path);
    EXPECT_TRUE(store.ReadBool(keys::kMain, keys::kURL, false)) << c.name;
  }
}

TEST(SettingsStore, AnotherStoreSeesEachWriteAtItsNextRead) {
  TempDir dir;
  SettingsStore first(dir.file("s.ini"));
  SettingsStore second(dir.file("s.ini"));
  EXPECT_EQ(second.ReadInteger(keys::kMain, keys::kMinLineLength, 50), 50);
  first.WriteInteger(keys::kMain, keys::kMinLineLength, 70);
  EXPECT_EQ(second.ReadInteger(keys::kMain, keys::kMinLineLength, 50), 70);
  second.WriteBool(keys::kMain, keys::kJoinParagraphs, true);
  EXPECT_TRUE(first.ReadBool(keys::kMain, keys::kJoinParagraphs, false));
  EXPECT_EQ(first.ReadInteger(keys::kMain, keys::kMinLineLength, 50), 70);
}

// One thread writes while others read, through the same store and through a second one on the
// same file: every read sees one whole value or the other, never a mix or a default.
TEST(SettingsStore, ReadsNeverSeeHalfAWrite) {
  TempDir dir;
  const std::string a(1500, 'a');
  const std::string b(1500, 'b');
  SettingsStore store(dir.file("s.ini"));
  SettingsStore other(dir.file("s.ini"));
  store.WriteString(keys::kMain, keys::kCSSFile, a);
  store.WriteInteger(keys::kMain, keys::kMinLineLength, 1);

  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  auto reader = [&](const SettingsStore& s) {
    while (!done) {
      const std::string css = s.ReadString(keys::kMain, keys::kCSSFile, "");
      const int length = s.ReadInteger(keys::kMain, keys::kMinLineLength, 0);
      if ((css != a && css != b) || (length != 1 && length != 2)) ++torn;
    }
  };
  std::thread sameStore(reader, std::cref(store));
  std::thread otherStore(reader, std::cref(other));
  for (int i = 0; i < 150; ++i) {
    store.WriteString(keys::kMain, keys::kCSSFile, i % 2 ? a : b);
    store.WriteInteger(keys::kMain, keys::kMinLineLength, i % 2 + 1);
  }
  done = true;
  sameStore.join();
  otherStore.join();
  EXPECT_EQ(torn, 0);
}

#ifndef _WIN32
// Runs `body` in a child process, which exits with what it returns; waits for it and gives that.
template <typename Body>
int ExitCodeInChild(Body&& body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The lock file is its owner's alone (a lock file made readable by everyone before becomes so at
// the next write), so that another user cannot open it and hold the lock; a link in its place is
// not followed.
TEST(SettingsStore, TheLockFileIsPrivateToItsOwner) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string path = dir.file("s.ini");
  const std::string lock = path + ".lock";
  SettingsStore store(path);
  struct stat st {};
  for (const char* when : {"created", "made by an older version"}) {
    store.WriteBool(keys::kMain, keys::kURL, false);
    ASSERT_EQ(::stat(lock.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << when;
    ASSERT_EQ(::chmod(lock.c_str(), 0644), 0);
  }
  store.WriteBool(keys::kMain, keys::kURL, false);
  if (::geteuid() == 0) {
    // The user "nobody" may read the settings, but not open the lock file.
    constexpr uid_t kNobody = 65534;
    const int exitCode = ExitCodeInChild([&] {
      if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) return 3;
      const int settings = ::open(path.c_str(), O_RDONLY);
      if (settings < 0) return 4;
      return ::open(lock.c_str(), O_RDONLY) < 0 && errno == EACCES ? 0 : 5;
    });
    EXPECT_EQ(exitCode, 0) << "3: no user nobody, 4: settings unreadable, 5: lock file opened";
  }
  const std::string victim = dir.write("victim", "kept");
  std::filesystem::remove(lock);
  std::filesystem::create_symlink(victim, lock);
  ExpectRefused(store, [&] { store.WriteBool(keys::kMain, keys::kURL, true); });
  ASSERT_EQ(::stat(victim.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadFile(victim), "kept");
}

// A lock that another process holds and never lets go costs a write the wait, then fails it with
// the reason; reads go on meanwhile, and the next write after the lock is let go succeeds.
TEST(SettingsStore, ALockHeldByAnotherProcessIsWaitedForOnlySoLong) {
  TempDir dir;
  const std::string path = dir.write("s.ini", "[Main]\r\nURL=0\r\n");
  SettingsStore store(path, false, std::chrono::milliseconds(200));
  store.WriteBool(keys::kMain, keys::kEntities, true);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    const int fd = ::open((path + ".lock").c_str(), O_RDONLY);
    if (fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::write(ready[1], "x", 1) == 1) ::pause();
    ::_exit(1);
  }
  char signal = 0;
  ASSERT_EQ(::read(ready[0], &signal, 1), 1);
  try {
    store.WriteBool(keys::kMain, keys::kURL, true);
    ADD_FAILURE() << "the write went through a held lock";
  } catch (const Error& error) {
    EXPECT_EQ(
        std::string(error.what()),
        "Unable to write to " + path + ". Another program keeps it locked (" + path + ".lock)");
  }
  EXPECT_FALSE(store.ReadBool(keys::kMain, keys::kURL, true));
  EXPECT_TRUE(store.ReadBool(keys::kMain, keys::kEntities, false));
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  store.WriteBool(keys::kMain, keys::kURL, true);
  EXPECT_TRUE(store.ReadBool(keys::kMain, keys::kURL, false));
}

// Two processes write different keys into one file at the same time; the lock file keeps every
// key of both.
TEST(SettingsStore, TwoProcessesWritingKeepEveryKey) {
  TempDir dir;
  const std::string path = dir.file("s.ini");
  constexpr int kKeys = 60;
  std::vector<pid_t> children;
  for (int process = 0; process < 2; ++process) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int status = 0;
      try {
        SettingsStore store(path);
        for (int k = 0; k < kKeys; ++k) {
          store.WriteInteger("Main", "P" + std::to_string(process) + "K" + std::to_string(k),
                             process * 1000 + k);
        }
      } catch (...) {
        status = 1;
      }
      ::_exit(status);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  SettingsStore store(path);
  for (int process = 0; process < 2; ++process) {
    for (int k = 0; k < kKeys; ++k) {
      EXPECT_EQ(
          store.ReadInteger("Main", "P" + std::to_string(process) + "K" + std::to_string(k), -1),
          process * 1000 + k)
          << "process " << process << " key " << k;
    }
  }
}

#endif

#ifdef _WIN32
// The lock file takes the rights its folder hands down: its user may open it again and remove it
// (rights of its own, its owner alone, made del say "Access denied", and an uninstaller fail).
TEST(SettingsStore, TheLockFileHasTheFoldersRights) {
  TempDir dir;
  SettingsStore store(dir.file("s.ini"));
  store.WriteBool(keys::kMain, keys::kURL, false);
  const std::wstring lock = (dir.path() / "s.ini.lock").wstring();
  const HANDLE handle = CreateFileW(lock.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(handle, INVALID_HANDLE_VALUE) << GetLastError();
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  EXPECT_TRUE(DeleteFileW(lock.c_str())) << GetLastError();
  // The next write makes it again.
  store.WriteBool(keys::kMain, keys::kURL, true);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "s.ini.lock"));
}
#endif

}  // namespace
}  // namespace quillpress
