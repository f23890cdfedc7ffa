/*
 * Checks how a program path is written into an Exec line, which folder becomes the user's data
 * home, and what running a child program returns. Each quoting case is tested in both directions:
 * against the literal file text, then by reading that text back through ExpandExec. The data home
 * tests set their variables through ScopedEnv, so the process environment is put back when a case
 * ends.
 */
#include "platform/desktop_entry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "desktop_test_support.h"

namespace quillpress {
namespace {

using testing::ExpandExec;
using testing::ScopedEnv;

TEST(DesktopExecArgumentTest, QuotesAndEscapesAsTheFileFormatRequires) {
  struct Case {
    std::string path;
    std::string written;  // as it appears in the file
  };
  // Two layers are at work: quoting puts a backslash before a double quote, $, backtick or
  // backslash, then the string level doubles every backslash. So $HOME becomes \$HOME and then
  // \\$HOME, and one backslash ends up as four. A tab or newline passes through the string level
  // alone, and % is doubled without calling for quotes.
  const Case cases[] = {
      {"/usr/bin/quillpress", R"(/usr/bin/quillpress)"},
      {"/opt/a=b,c+d/quillpress", R"(/opt/a=b,c+d/quillpress)"},
      {"/opt/caf\xe9/quillpress", "/opt/caf\xe9/quillpress"},
      {"/opt/my apps/quillpress", R"("/opt/my apps/quillpress")"},
      {"/opt/say \"hi\"/quillpress", R"("/opt/say \\"hi\\"/quillpress")"},
      {"/opt/$HOME/quillpress", R"("/opt/\\$HOME/quillpress")"},
      {"/opt/back\\slash/quillpress", R"("/opt/back\\\\slash/quillpress")"},
      {"/opt/tick`/quillpress", R"("/opt/tick\\`/quillpress")"},
      {"/opt/it's/quillpress", R"("/opt/it's/quillpress")"},
      {"/opt/a;b&c|d(1)*?#~<>/quillpress", R"("/opt/a;b&c|d(1)*?#~<>/quillpress")"},
      {"/opt/100%/quillpress", R"(/opt/100%%/quillpress)"},
      {"/opt/50% off/quillpress", R"("/opt/50%% off/quillpress")"},
      {"/opt/tab\there/quillpress", R"("/opt/tab\there/quillpress")"},
      {"/opt/line\nbreak/quillpress", R"("/opt/line\nbreak/quillpress")"},
      {"", R"("")"},
  };
  // The space, quotes and $ in this name must come through untouched, because a field code is
  // filled in after the line has been split.
  const std::string file = "/home/u/My Notes/a \"b\" $c.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DesktopExecArgument(c.path), c.written);
    // A launcher reading the line gets the path back as one argument, and the file as another.
    EXPECT_EQ(ExpandExec(c.written + " %f", file), (std::vector<std::string>{c.path, file}));
  }
}

TEST(UserDataHomeTest, FollowsXdgDataHomeOnlyWhenItIsAbsolute) {
  const ScopedEnv home("HOME", "/home/tester");
  struct Case {
    std::optional<std::string> xdgDataHome;
    std::string expected;
  };
  const Case cases[] = {
      {std::nullopt, "/home/tester/.local/share"},
      {"", "/home/tester/.local/share"},
      {"relative/data", "/home/tester/.local/share"},
      {"/srv/data", "/srv/data"},
      {"/srv/data//", "/srv/data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdgDataHome.value_or("(unset)"));
    const ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
    EXPECT_EQ(UserDataHome(), c.expected);
  }
}

TEST(UserDataHomeTest, FindsTheHomeFolderWithoutHome) {
  const ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
  {
    const ScopedEnv home("HOME", "/home/tester/");
    EXPECT_EQ(UserDataHome(), "/home/tester/.local/share");
  }
  // Without HOME the folder depends on the account running the test, so just its shape can be
  // checked.
  const ScopedEnv home("HOME", std::nullopt);
  const std::string dataHome = UserDataHome();
  ASSERT_FALSE(dataHome.empty());
  EXPECT_EQ(dataHome.front(), '/');
  EXPECT_TRUE(dataHome.ends_with("/.local/share")) << dataHome;
}

TEST(RunProgramTest, ReportsTheExitCodeAndNeverHangs) {
  using std::chrono::milliseconds;
  EXPECT_EQ(RunProgram({"true"}, milliseconds(10000)), 0);
  EXPECT_EQ(RunProgram({"sh", "-c", "exit 3"}, milliseconds(10000)), 3);
  EXPECT_EQ(RunProgram({"quillpress-no-such-program"}, milliseconds(10000)), -1);
  EXPECT_EQ(RunProgram({}, milliseconds(10000)), -1);

  // The limit of 5 seconds leaves a slow machine ample room after the 100 ms timeout, yet stays
  // far below the 30 seconds the child would sleep.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunProgram({"sleep", "30"}, milliseconds(100)), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace quillpress
