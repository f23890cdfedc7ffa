#include "base/temporary_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "test_support.h"

namespace quillpress {
namespace {

using Names = std::vector<std::string>;

#ifndef _WIN32
// Runs `body` in a child process and returns how it ended (waitpid's status).
template <typename Body>
int InChild(Body&& body) {
  const pid_t child = ::fork();
  if (child == 0) {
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
