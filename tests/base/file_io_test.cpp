/*
 * Checks the atomic writer and the whole-file reader on real files, in a temporary folder of each
 * test's own. The writer's tests look at what the target then holds, at its mode, and at the
 * folder's listing, where a temporary file left behind would show. Refusals are expected as
 * std::system_error, and several tests compare its code or text. The tests on pipes, symbolic
 * links and path length are left out on Windows.
 */
#include "base/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>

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
  // Read once the writer is gone: 3 bytes and 3 times 1,048,576 more make 3,145,731.
  EXPECT_EQ(testing::ReadFile(target).size(), 3 + (3u << 20));
  EXPECT_EQ(testing::ListDir(dir.path()), std::vector<std::string>{"out.html"});
}

TEST(AtomicFileWriter, DroppedWriterTouchesNothing) {
  testing::TempDir dir;
  const std::string target = dir.write("out.html", "old");
  {
    // The writer is destroyed without a commit(), so what it was given must be discarded and the
    // old document stay.
    AtomicFileWriter writer(target);
    writer.write("new");
  }
  EXPECT_EQ(testing::ReadFile(target), "old");
  EXPECT_EQ(testing::ListDir(dir.path()), std::vector<std::string>{"out.html"});
}

#ifndef _WIN32
// A document whose path is as long as the system takes has a name shorter than the temporary
// file's: it is written all the same, whether it is new or replaces one.
TEST(AtomicFileWriter, WritesADocumentNearTheLongestPath) {
  testing::TempDir dir;
  fs::path folder = dir.path();
  const std::string name = "a.html";
  while (folder.string().size() + 1 + name.size() < PATH_MAX - 1 - 200) {
    // 200 characters stay under the usual limit of 255 for one name, so the length has to come
    // from many nested folders.
    folder /= std::string(200, 'd');
    fs::create_directory(folder);
  }
  // The 2 stands for the separators before and after the last folder. With a PATH_MAX of 4096 and
  // a folder of 3900 characters, last is 187: 3900 + 1 + 187 + 1 + 6 = 4095, which leaves one byte
  // for the closing NUL.
  const std::size_t last = PATH_MAX - 1 - folder.string().size() - 2 - name.size();
  folder /= std::string(last, 'e');
  fs::create_directory(folder);
  const std::string target = (folder / name).string();
  ASSERT_EQ(target.size(), static_cast<std::size_t>(PATH_MAX - 1));
  WriteWholeFile(target, "new");
  EXPECT_EQ(testing::ReadFile(target), "new");
  AtomicFileWriter replacing(target);
  replacing.write("again");
  // The stamp is taken from the target just before the commit, so it describes the very file that
  // is to be replaced.
  replacing.commit(MayReplace::Only(*StampOf(target)));
  EXPECT_EQ(testing::ReadFile(target), "again");
  EXPECT_EQ(testing::ListDir(folder), std::vector<std::string>{name});
}

TEST(AtomicFileWriter, KeepsPermissionBitsOfExistingTarget) {
  testing::TempDir dir;
  const std::string target = dir.write("out.html", "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  WriteWholeFile(target, "new");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The mask drops the file-type bits of st_mode and keeps the permission, set-id and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(testing::ReadFile(target), "new");
}

// A new document has the mode every program's new file has; a replaced one keeps its own, and a
// link to a regular file is replaced as that file would be, taking its mode.
TEST(AtomicFileWriter, NewFilesHaveTheUsualModeAndReplacedOnesTheirOwn) {
  testing::TempDir dir;
  const std::string linked = dir.write("linked.html", "old");
  ASSERT_EQ(::chmod(linked.c_str(), 0604), 0);
  fs::create_symlink("linked.html", dir.path() / "link.html");
  struct Case {
    const char* name;
    const char* target;
    unsigned mode;
  };
  // Under this umask a file asked for as 0666 comes out as 0640. The linked file's 0604 lets
  // others read, which the umask would take away, so finding it shows that the old mode was
  // carried over.
  const mode_t previous = ::umask(027);
  for (const Case& c : {Case{"new file", "new.html", 0640u}, Case{"link", "link.html", 0604u}}) {
    WriteWholeFile(dir.file(c.target), "new");
    struct stat st {};
    ASSERT_EQ(::stat(dir.file(c.target).c_str(), &st), 0) << c.name;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
    EXPECT_EQ(testing::ReadFile(dir.file(c.target)), "new") << c.name;
  }
  ::umask(previous);
}

// What is no regular file keeps its place, and the message says what it is.
TEST(AtomicFileWriter, RefusesTargetsThatAreNoRegularFile) {
  testing::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("pipe.html").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", dir.path() / "device.html");
  fs::create_symlink("nowhere.html", dir.path() / "dangling.html");
  // The link names itself, so following it ends in the system's ELOOP error, whose text the table
  // below expects.
  fs::create_symlink("loop.html", dir.path() / "loop.html");
  struct Case {
    const char* target;
    const char* message;
  };
  const Case cases[] = {
      {"pipe.html", "It is a pipe (FIFO), not a regular file"},
      {"device.html", "It is a device, not a regular file"},
      {"dangling.html", "It is a symbolic link to a file that does not exist"},
      {"loop.html", "Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    try {
      WriteWholeFile(dir.file(c.target), "new");
      // ADD_FAILURE() goes on to the next target, where FAIL() would return from the test.
      ADD_FAILURE() << c.target << " was replaced";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code().message(), c.message) << c.target;
      // rfind() from position 0 can match only at the very start, so the message must begin with
      // the path.
      EXPECT_EQ(std::string(e.what()).rfind(dir.file(c.target), 0), 0u) << e.what();
    }
  }
  EXPECT_TRUE(fs::is_fifo(dir.path() / "pipe.html"));
  EXPECT_EQ(fs::read_symlink(dir.path() / "device.html"), "/dev/null");
  EXPECT_EQ(testing::ListDir(dir.path()),
            (std::vector<std::string>{"dangling.html", "device.html", "loop.html", "pipe.html"}));
}
#endif

TEST(AtomicFileWriter, RefusesReadOnlyTargetAndDirectory) {
  testing::TempDir dir;
  const std::string readOnly = dir.write("ro.html", "old");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  fs::create_directory(dir.path() / "sub.html");
  for (const std::string& target : {readOnly, dir.file("sub.html")}) {
    // On POSIX systems, write permission on the folder is enough to rename a file over a read-only
    // one, so the target's own mode has to count here.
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
    // The comparison with std::errc holds for each system's own error numbers; the wording differs
    // between systems and is compared only outside Windows.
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
    // Opening a FIFO for reading normally blocks until a writer opens it. None does here, so a
    // reader that waited would hang the test.
    ReadWholeFile(fifo);
    FAIL() << "expected an error";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), EINVAL);
  }
}
#endif

TEST(ReadWholeFile, RefusesAFileLargerThanTheLimit) {
  testing::TempDir dir;
  const std::string path = dir.write("f", "12345");
  // The limit itself is still allowed: 5 bytes pass with a limit of 5 and fail with 4.
  EXPECT_EQ(ReadWholeFile(path, 5).view(), "12345");
  try {
    ReadWholeFile(path, 4);
    FAIL() << "expected an error";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), std::errc::file_too_large);
  }
}

TEST(ReadWholeFile, ReadsBytesAndFailsOnDirectory) {
  testing::TempDir dir;
  // The length is given because the constructor would otherwise stop at the NUL and keep only "a".
  // The CR LF must come back untranslated.
  const std::string bytes("a\0\xff\r\n", 5);
  EXPECT_EQ(ReadWholeFile(dir.write("f", bytes)).view(), bytes);
  EXPECT_EQ(ReadWholeFile(dir.write("empty", "")).size, 0u);
  EXPECT_THROW(ReadWholeFile(dir.path().string()), std::system_error);
  // "f" is the file written for the first check above.
  EXPECT_TRUE(IsRegularFile(dir.file("f")));
  EXPECT_FALSE(IsRegularFile(dir.path().string()));
  EXPECT_TRUE(PathExists(dir.path().string()));
}

}  // namespace
}  // namespace quillpress
