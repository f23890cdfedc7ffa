#include "base/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "test_support.h"

namespace quillpress {
namespace {

namespace fs = std::filesystem;

TEST(AtomicFileWriter, WritesWholeAndLeavesNoTemporary) {
  testing::TempDir dir;
  const std::string target = dir.file("out.html");
  {
    AtomicFileWriter writer(target);
    writer.write("abc");
    writer.write(std::string(3u << 20, 'x'));  // larger than the buffer
    writer.commit();
  }
  EXPECT_EQ(testing::ReadFile(target).size(), 3 + (3u << 20));
  EXPECT_EQ(testing::ListDir(dir.path()), std::vector<std::string>{"out.html"});
}

TEST(AtomicFileWriter, DroppedWriterTouchesNothing) {
  testing::TempDir dir;
  const std::string target = dir.write("out.html", "old");
  {
    AtomicFileWriter writer(target);
    writer.write("new");
  }
  EXPECT_EQ(testing::ReadFile(target), "old");
  EXPECT_EQ(testing::ListDir(dir.path()), std::vector<std::string>{"out.html"});
}

#ifndef _WIN32
TEST(AtomicFileWriter, KeepsPermissionBitsOfExistingTarget) {
  testing::TempDir dir;
  const std::string target = dir.write("out.html", "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  WriteWholeFile(target, "new");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(testing::ReadFile(target), "new");
}
#endif

TEST(AtomicFileWriter, RefusesReadOnlyTargetAndDirectory) {
  testing::TempDir dir;
  const std::string readOnly = dir.write("ro.html", "old");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  fs::create_directory(dir.path() / "sub.html");
  for (const std::string& target : {readOnly, dir.file("sub.html")}) {
    EXPECT_THROW(WriteWholeFile(target, "new"), std::system_error) << target;
  }
  EXPECT_EQ(testing::ReadFile(readOnly), "old");
  EXPECT_EQ(testing::ListDir(dir.path()), (std::vector<std::string>{"ro.html", "sub.html"}));
}

TEST(AtomicFileWriter, MissingFolderFails) {
  testing::TempDir dir;
  try {
    WriteWholeFile(dir.file("no/such/out.html"), "x");
    FAIL() << "expected an error";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
#ifndef _WIN32
    EXPECT_EQ(e.code().message(), "No such file or directory");
#endif
  }
}

#ifndef _WIN32
TEST(ReadWholeFile, RefusesAPipeWithoutWaitingForAWriter) {
  testing::TempDir dir;
  const std::string fifo = dir.file("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  try {
    ReadWholeFile(fifo);
    FAIL() << "expected an error";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), EINVAL);
  }
}
#endif

TEST(ReadWholeFile, ReadsBytesAndFailsOnDirectory) {
  testing::TempDir dir;
  const std::string bytes("a\0\xff\r\n", 5);
  EXPECT_EQ(ReadWholeFile(dir.write("f", bytes)).view(), bytes);
  EXPECT_EQ(ReadWholeFile(dir.write("empty", "")).size, 0u);
  EXPECT_THROW(ReadWholeFile(dir.path().string()), std::system_error);
  EXPECT_TRUE(IsRegularFile(dir.file("f")));
  EXPECT_FALSE(IsRegularFile(dir.path().string()));
  EXPECT_TRUE(PathExists(dir.path().string()));
}

}  // namespace
}  // namespace quillpress
