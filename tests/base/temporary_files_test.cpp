#include "base/temporary_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "base/file_io.h"
#include "test_support.h"

#ifdef __linux__
#include <sys/syscall.h>

#include <atomic>

// Set in a child process: the next file given a name by linkat (a temporary file made without
// one) is followed at once by SIGTERM, the narrowest place a signal can reach between naming the
// file and its removal being arranged.
static std::atomic<bool> signalAfterNaming{false};

// Stands in for the C library's linkat in this test program, which the file helpers call by name.
extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to,
                      int flags) noexcept {
  const auto result = ::syscall(SYS_linkat, fromFolder, from, toFolder, to, flags);
  if (result == 0 && signalAfterNaming) ::raise(SIGTERM);
  return static_cast<int>(result);
}
#endif

namespace quillpress {
namespace {

using Names = std::vector<std::string>;

#ifndef _WIN32
// Runs `body` in a child process, with the handlers the start-up installs, and returns how it
// ended (waitpid's status).
template <typename Body>
int InChild(Body&& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    InstallTemporaryCleanupHandlers();
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}
#endif

TEST(TemporaryFiles, NamesOfBoundedLengthThatTheSweepKnows) {
  const std::string name = TemporaryName("");
  EXPECT_EQ(name.size(), 28u);
  EXPECT_TRUE(IsTemporaryName(name));
  EXPECT_NE(TemporaryName("dir/"), TemporaryName("dir/"));
  // The older form only when the target is named; never a user's file.
  EXPECT_TRUE(IsTemporaryName(".book.html.0123abcd.tmp", "book.html"));
  EXPECT_FALSE(IsTemporaryName(".book.html.0123abcd.tmp"));
  EXPECT_FALSE(IsTemporaryName(".other.html.0123abcd.tmp", "book.html"));
  EXPECT_FALSE(IsTemporaryName(".quillpress-notes.tmp"));
  EXPECT_FALSE(IsTemporaryName("quillpress-0123456789ab.tmp"));
}

TEST(TemporaryFiles, TheSweepRemovesOnlyStaleOnesOfOurOwn) {
  testing::TempDir dir;
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
  for (const char* name : {".quillpress-0123456789ab.tmp", ".book.html.0123abcd.tmp",
                           ".quillpress-fresh0000000.tmp", "notes.tmp", ".quillpress-abc.tmp"}) {
    dir.write(name, "x");
    if (std::string(name) != ".quillpress-fresh0000000.tmp") {
      std::filesystem::last_write_time(dir.path() / name, old);
    }
  }
  // A fresh one may belong to a write in progress.
  std::filesystem::last_write_time(dir.path() / ".quillpress-fresh0000000.tmp",
                                   std::filesystem::file_time_type::clock::now());
  SweepStaleTemporaries(dir.path().string() + "/", "book.html");
  EXPECT_EQ(testing::ListDir(dir.path()),
            (Names{".quillpress-abc.tmp", ".quillpress-fresh0000000.tmp", "notes.tmp"}));

  // Many writes into one folder read it once: a stale file that turns up later stays until the
  // hour has passed.
  dir.write(".quillpress-00000000000b.tmp", "x");
  std::filesystem::last_write_time(dir.path() / ".quillpress-00000000000b.tmp", old);
  SweepStaleTemporaries(dir.path().string() + "/", "other.html");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / ".quillpress-00000000000b.tmp"));
}

// A child process of the test's own, and the signals that end it, are POSIX's.
#ifndef _WIN32
TEST(TemporaryFiles, ASignalRemovesTheNamedOnesAndStillEndsTheProcess) {
  testing::TempDir dir;
  const std::string path = dir.write(".quillpress-00000000000a.tmp", "partial");
  const int status = InChild([&] {
    RegisterTemporary(path);
    std::raise(SIGTERM);
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(testing::ListDir(dir.path()).empty());
}

#ifdef __linux__
// The temporary file is known to the clean-up before it has a name: a signal that arrives the
// moment it is named still leaves nothing behind.
TEST(AtomicFileWriter, ASignalRightAfterTheTemporaryFileIsNamedLeavesNothing) {
  testing::TempDir dir;
  const int status = InChild([&] {
    signalAfterNaming = true;
    WriteWholeFile(dir.file("out.html"), "complete");
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << "the temporary file was never named by a link";
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(testing::ListDir(dir.path()).empty());
}
#endif

TEST(AtomicFileWriter, AKilledWriterLeavesNothingBehind) {
  testing::TempDir dir;
  const std::string target = dir.file("out.html");
  const int status = InChild([&] {
    AtomicFileWriter writer(target);
    writer.write(std::string(3 << 20, 'x'));
    ::kill(::getpid(), SIGKILL);
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(testing::ListDir(dir.path()).empty());
}
#endif

#ifdef _WIN32
// The handler is called here as the console's thread calls it; returning FALSE hands the event on
// to the system's handler, which ends the process.
TEST(TemporaryFiles, TheConsoleEventsThatEndTheProcessRemoveTheNamedOnes) {
  testing::TempDir dir;
  dir.write("book.txt", "text");
  const std::string path = dir.write(".quillpress-00000000000c.tmp", "partial");
  InstallTemporaryCleanupHandlers();
  RegisterTemporary(path);
  // The handler is installed: only a handler in the list can be taken out of it.
  ASSERT_TRUE(SetConsoleCtrlHandler(RemoveTemporariesOnConsoleEvent, FALSE));
  ASSERT_TRUE(SetConsoleCtrlHandler(RemoveTemporariesOnConsoleEvent, TRUE));
  UnregisterTemporary(path);

  for (const DWORD event :
       {CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
    dir.write(".quillpress-00000000000c.tmp", "partial");
    RegisterTemporary(path);
    EXPECT_FALSE(RemoveTemporariesOnConsoleEvent(event)) << event;
    EXPECT_EQ(testing::ListDir(dir.path()), Names{"book.txt"}) << event;
    UnregisterTemporary(path);
  }
  // A file open for writing, as a document in the making is, goes as well.
  {
    AtomicFileWriter writer(dir.file("book.html"));
    writer.write("<p>partial");
    ASSERT_EQ(testing::ListDir(dir.path()).size(), 2u);
    EXPECT_FALSE(RemoveTemporariesOnConsoleEvent(CTRL_CLOSE_EVENT));
  }
  EXPECT_EQ(testing::ListDir(dir.path()), Names{"book.txt"});
  // Any other event is none of the handler's business; nor is a file that was unregistered.
  dir.write(".quillpress-00000000000c.tmp", "partial");
  RegisterTemporary(path);
  EXPECT_FALSE(RemoveTemporariesOnConsoleEvent(42));
  UnregisterTemporary(path);
  EXPECT_FALSE(RemoveTemporariesOnConsoleEvent(CTRL_C_EVENT));
  EXPECT_EQ(testing::ListDir(dir.path()), (Names{".quillpress-00000000000c.tmp", "book.txt"}));
}

// A replacement that is waiting for another program to let go of the target is not cut off by an
// event that ends the process: the handler waits, and then finds nothing left to remove. The
// target is let go only once the handler's thread is on its way, so a handler that did not wait
// would remove the file while the replacement still retries.
std::promise<void>* replacementStarted = nullptr;

TEST(TemporaryFiles, AConsoleEventWaitsForAReplacementInProgress) {
  testing::TempDir dir;
  const std::string target = dir.write("page.html", "old");
  const std::string path = dir.write(".quillpress-00000000000d.tmp", "new");
  RegisterTemporary(path);
  HANDLE holder = CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);

  // The replacement tries again for about a second while the target is held.
  std::promise<void> started;
  replacementStarted = &started;
  SetReplacementStartedHook([] { replacementStarted->set_value(); });
  auto move = std::async(std::launch::async, [&] { return MoveTemporaryIntoPlace(path, target); });
  started.get_future().wait();
  SetReplacementStartedHook(nullptr);
  std::promise<void> handling;
  auto handler = std::async(std::launch::async, [&] {
    handling.set_value();
    return RemoveTemporariesOnConsoleEvent(CTRL_CLOSE_EVENT);
  });
  handling.get_future().wait();
  CloseHandle(holder);

  EXPECT_EQ(move.get(), 0);
  EXPECT_FALSE(handler.get());
  EXPECT_EQ(testing::ReadFile(target), "new");
  EXPECT_EQ(testing::ListDir(dir.path()), Names{"page.html"});
}
#endif

TEST(AtomicFileWriter, WritesATargetWhoseNameIsAsLongAsTheSystemAllows) {
  testing::TempDir dir;
  const std::string name(255 - 5, 'n');
  const std::string target = dir.file(name + ".html");
  WriteWholeFile(target, "whole");
  EXPECT_EQ(testing::ReadFile(target), "whole");
  EXPECT_EQ(testing::ListDir(dir.path()), (Names{name + ".html"}));
}

}  // namespace
}  // namespace quillpress
