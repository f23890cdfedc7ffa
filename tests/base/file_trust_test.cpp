// Who may change a file or folder, and whose a link is: what the program trusts (Linux).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/file_facts.h"
#include "test_support.h"

namespace quillpress {
namespace {

namespace fs = std::filesystem;

// Ownership is set by number, so the tests need no account or group of this name on the system.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// One folder to judge. The name also becomes the end of the test's name, so it must be unique and
// hold only letters, digits or underscores.
struct TrustCase {
  std::string name;
  unsigned mode;
  bool nobodysGroup;  // the folder's group is nogroup, not the owner's own
  bool nobodys;       // the folder belongs to nobody
  bool trusted;
};

// GoogleTest finds this by its argument's type and prints the name instead of the structure's
// bytes.
void PrintTo(const TrustCase& c, std::ostream* out) {
  *out << c.name;
}

class OnlyOwnerMayChangeTest : public ::testing::TestWithParam<TrustCase> {};

TEST_P(OnlyOwnerMayChangeTest, Judges) {
  const TrustCase& c = GetParam();
  // Only the rows that change an owner or a group are skipped for ordinary users.
  if ((c.nobodysGroup || c.nobodys) && ::geteuid() != 0) {
    GTEST_SKIP() << "needs root to hand a folder to nobody";
  }
  testing::TempDir dir;
  const std::string folder = dir.file("folder");
  fs::create_directory(folder);
  if (c.nobodys) {
    // An id of -1 tells chown() to leave that one unchanged, here the group and below the owner.
    ASSERT_EQ(::chown(folder.c_str(), kNobody, static_cast<gid_t>(-1)), 0);
  }
  if (c.nobodysGroup) {
    ASSERT_EQ(::chown(folder.c_str(), static_cast<uid_t>(-1), kNogroup), 0);
  }
  // chmod() sets the mode exactly, whereas the mode of a newly created folder is cut by the umask.
  ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
  EXPECT_EQ(OnlyOwnerMayChange(folder), c.trusted);
}

// Several rows differ from another in one thing only: AnotherUsers has the mode of Own but a
// different owner, and GroupOfOthers that of GroupOfTheOwnerAlone but a different group. The
// sticky bit does not help 01777, since others could still add files.
INSTANTIATE_TEST_SUITE_P(Folders, OnlyOwnerMayChangeTest,
                         ::testing::Values(TrustCase{"Own", 0755, false, false, true},
                                           TrustCase{"OwnPrivate", 0700, false, false, true},
                                           TrustCase{"ForAll", 0777, false, false, false},
                                           TrustCase{"ForAllSticky", 01777, false, false, false},
                                           TrustCase{"OthersMayWrite", 0757, false, false, false},
                                           // Root's group is root's alone; nogroup is not.
                                           TrustCase{"GroupOfTheOwnerAlone", 0775, false, false,
                                                     ::geteuid() == 0},
                                           TrustCase{"GroupOfOthers", 0775, true, false, false},
                                           TrustCase{"AnotherUsers", 0755, false, true, false}),
                         [](const auto& tc) { return tc.param.name; });

// A path that cannot be examined answers false.
TEST(OnlyOwnerMayChange, NotWhatIsMissing) {
  EXPECT_FALSE(OnlyOwnerMayChange("/nonexistent/folder"));
  EXPECT_FALSE(OnlyOwnerMayChange(""));
}

TEST(LinkOwnedByUserOrRoot, TellsWhoseALinkIs) {
  testing::TempDir dir;
  const std::string file = dir.write("file", "");
  const std::string mine = dir.file("mine");
  fs::create_symlink(file, mine);
  // A plain file of the user's own is accepted like a link.
  EXPECT_TRUE(LinkOwnedByUserOrRoot(file));
  EXPECT_TRUE(LinkOwnedByUserOrRoot(mine));
  EXPECT_FALSE(LinkOwnedByUserOrRoot(dir.file("missing")));
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to nobody";
  const std::string theirs = dir.file("theirs");
  fs::create_symlink(file, theirs);
  // lchown() changes the link itself; chown() would follow it and change the file instead.
  ASSERT_EQ(::lchown(theirs.c_str(), kNobody, kNogroup), 0);
  EXPECT_FALSE(LinkOwnedByUserOrRoot(theirs));
}

}  // namespace
}  // namespace quillpress
