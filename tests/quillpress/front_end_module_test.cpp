// Where the program finds the window's module (from its own path, and the install prefixes fixed
// when it was built, only), and which module it loads (one nobody else may change).
#include "quillpress/front_end_module.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace quillpress {
namespace {

namespace fs = std::filesystem;

constexpr char kInstalled[] = "prefix/" QUILLPRESS_MODULE_FOLDER "/quillpress-qt.so";
// Where a copy in x/ would find a module if a folder above it counted as a prefix.
constexpr char kAbove[] = QUILLPRESS_MODULE_FOLDER "/quillpress-qt.so";

struct Case {
  std::string name;
  std::vector<std::string> files;  // made in the test's folder
  std::string program;
  std::string found;  // relative to the folder; empty: none
};

// A failure names the case, not its bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class FrontEndModulePathTest : public ::testing::TestWithParam<Case> {};

TEST_P(FrontEndModulePathTest, Finds) {
  testing::TempDir dir;
  for (const std::string& file : GetParam().files) {
    const fs::path path = (dir.path() / file).lexically_normal();
    fs::create_directories(path.parent_path());
    dir.write(path.lexically_relative(dir.path()).string(), "");
  }
  // The current folder is never looked in; "prefix" is the one prefix fixed at build time.
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  const std::string found = FrontEndModulePath(dir.file(GetParam().program), {dir.file("prefix")});
  fs::current_path(before);
  const std::string expected =
      GetParam().found.empty() ? "" : (dir.path() / GetParam().found).lexically_normal().string();
  EXPECT_EQ(found, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, FrontEndModulePathTest,
    ::testing::Values(
        Case{"Installed",
             {"prefix/bin/quillpress", kInstalled},
             "prefix/bin/quillpress",
             kInstalled},
        Case{"BesideTheProgram",
             {"build/quillpress", "build/quillpress-qt.so"},
             "build/quillpress",
             "build/quillpress-qt.so"},
        Case{"InstalledNotBeside",
             {"prefix/bin/quillpress", "prefix/bin/quillpress-qt.so", kInstalled},
             "prefix/bin/quillpress",
             kInstalled},
        // Anyone may make /tmp/lib/...: a copy in /tmp/x never looks there.
        Case{"NotAboveACopyOutsideThePrefix", {"x/quillpress", kAbove}, "x/quillpress", ""},
        Case{"BesideACopyOutsideThePrefix",
             {"x/quillpress", "x/quillpress-qt.so", kAbove},
             "x/quillpress",
             "x/quillpress-qt.so"},
        Case{"NotInTheCurrentFolder", {"quillpress-qt.so", "bin/quillpress"}, "bin/quillpress", ""},
        Case{"None", {"bin/quillpress"}, "bin/quillpress", ""}),
    [](const auto& tc) { return tc.param.name; });

TEST(FrontEndModulePath, IsEmptyForAProgramOfUnknownPath) {
  EXPECT_EQ(FrontEndModulePath(""), "");
}

// Who may change the module and its folder decides whether it is loaded.
struct TrustCase {
  std::string name;
  unsigned folderMode;
  unsigned moduleMode;
  bool othersOwnIt;  // the module belongs to the user "nobody" (needs root to arrange)
  bool loaded;
};

void PrintTo(const TrustCase& c, std::ostream* out) {
  *out << c.name;
}

class MayLoadModuleTest : public ::testing::TestWithParam<TrustCase> {};

TEST_P(MayLoadModuleTest, Judges) {
  const TrustCase& c = GetParam();
  if (c.othersOwnIt && ::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to nobody";
  testing::TempDir dir;
  fs::create_directory(dir.file("lib"));
  const std::string module = dir.write("lib/quillpress-qt.so", "");
  ASSERT_EQ(::chmod(module.c_str(), c.moduleMode), 0);
  ASSERT_EQ(::chmod(dir.file("lib").c_str(), c.folderMode), 0);
  if (c.othersOwnIt) {
    ASSERT_EQ(::chown(module.c_str(), 65534, static_cast<gid_t>(-1)), 0);
  }
  EXPECT_EQ(MayLoadModule(module), c.loaded);
  // Through a link, the file it leads to is judged.
  fs::create_symlink(module, dir.file("link.so"));
  EXPECT_EQ(MayLoadModule(dir.file("link.so")), c.loaded);
  ::chmod(dir.file("lib").c_str(), 0755);
}

INSTANTIATE_TEST_SUITE_P(Modes, MayLoadModuleTest,
                         ::testing::Values(TrustCase{"Own", 0755, 0644, false, true},
                                           TrustCase{"FolderForAll", 0777, 0644, false, false},
                                           TrustCase{"StickyFolderForAll", 01777, 0644, false,
                                                     false},
                                           TrustCase{"ModuleForAll", 0755, 0666, false, false},
                                           TrustCase{"AnotherUsers", 0755, 0644, true, false}),
                         [](const auto& tc) { return tc.param.name; });

TEST(MayLoadModule, NotAMissingModule) {
  EXPECT_FALSE(MayLoadModule("/nonexistent/quillpress-qt.so"));
}

}  // namespace
}  // namespace quillpress
