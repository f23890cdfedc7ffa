// Where the program finds the window's module: from its own path only.
#include "quillpress/front_end_module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace quillpress {
namespace {

namespace fs = std::filesystem;

// The folder macro must expand to a string literal, since the compiler joins it to its neighbours.
// It is spliced in after prefix/bin/, so the test normalises the result to fold any dot-dot steps
// it may hold.
constexpr char kInstalled[] = "prefix/bin/" QUILLPRESS_FRONT_END_FOLDER "/quillpress-qt.so";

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

// Lays out empty files; only their paths matter to the lookup.
TEST_P(FrontEndModulePathTest, Finds) {
  testing::TempDir dir;
  for (const std::string& file : GetParam().files) {
    const fs::path path = (dir.path() / file).lexically_normal();
    fs::create_directories(path.parent_path());
    dir.write(path.lexically_relative(dir.path()).string(), "");
  }
  // The current folder is never looked in.
  const fs::path before = fs::current_path();
  // The current folder belongs to the whole process, so it is put back before the check. In
  // NotInTheCurrentFolder a module lies right here while the program is in bin, and the lookup
  // must still return nothing.
  fs::current_path(dir.path());
  const std::string found = FrontEndModulePath(dir.file(GetParam().program));
  fs::current_path(before);
  // An empty expectation stays empty: joined to the temporary folder it would become that folder's
  // path.
  const std::string expected =
      GetParam().found.empty() ? "" : (dir.path() / GetParam().found).lexically_normal().string();
  EXPECT_EQ(found, expected);
}

// InstalledFirst provides both candidates, so it alone settles their order. The lambda names the
// tests, which limits each name to letters and digits.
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
        Case{"InstalledFirst",
             {"prefix/bin/quillpress", "prefix/bin/quillpress-qt.so", kInstalled},
             "prefix/bin/quillpress",
             kInstalled},
        Case{"NotInTheCurrentFolder", {"quillpress-qt.so", "bin/quillpress"}, "bin/quillpress", ""},
        Case{"None", {"bin/quillpress"}, "bin/quillpress", ""}),
    [](const auto& tc) { return tc.param.name; });

TEST(FrontEndModulePath, IsEmptyForAProgramOfUnknownPath) {
  EXPECT_EQ(FrontEndModulePath(""), "");
}

}  // namespace
}  // namespace quillpress
