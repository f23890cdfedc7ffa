// The built program among hostile inputs: what another user may plant near a copy, and texts that
// would be lost to their own documents. The test (root, where it can) is the victim; files of the
// user "nobody" stand for another user's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "process.h"
#include "test_support.h"

namespace quillpress {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;

constexpr uid_t kNobody = 65534;

// Gives `path` (not what a link leads to) to the user nobody, when the test may.
void GiveToNobody(const std::string& path) {
  if (::geteuid() == 0) {
    EXPECT_EQ(::lchown(path.c_str(), kNobody, kNobody), 0) << path;
  }
}

struct Hostile {
  std::string name;
  // Plants what the case needs in `dir` (the victim's home is dir/home); gives the program's
  // folder and its arguments.
  std::function<std::pair<std::string, std::vector<std::string>>(const testing::TempDir& dir)>
      plant;
  // Checks the outcome.
  std::function<void(const testing::TempDir& dir, const testing::ProcessResult& result)> check;
  // When not empty: the program runs on a terminal, with this typed ahead (a yes to any question).
  std::string typed;
};

void PrintTo(const Hostile& c, std::ostream* out) {
  *out << c.name;
}

// A folder anyone may add files to, as /tmp is.
std::string SharedFolder(const testing::TempDir& dir) {
  const std::string shared = dir.file("shared");
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  return shared;
}

const std::string kSecret = "my private words";

const Hostile kHostile[] = {
    // A settings file of another user's beside a copy in a shared folder, that would put the
    // victim's private file into the document as its stylesheet.
    {"SettingsBesideACopyInASharedFolder",
     [](const testing::TempDir& dir) {
       const std::string shared = SharedFolder(dir);
       const std::string secret = dir.write("secret.css", kSecret);
       const std::string ini = shared + "/quillpress.ini";
       std::ofstream(ini) << "[Main]\r\nIncludeCSS=1\r\nCSSFile=" << secret << "\r\n";
       GiveToNobody(ini);
       return std::pair{shared, std::vector<std::string>{dir.write("note.txt", "words")}};
     },
     [](const testing::TempDir& dir, const testing::ProcessResult& result) {
       EXPECT_EQ(result.exitCode, 0) << result.err;
       EXPECT_EQ(ReadFile(dir.file("note.html")).find(kSecret), std::string::npos);
     },
     ""},
    // --help names the files used instead, and says why.
    {"HelpInASharedFolder",
     [](const testing::TempDir& dir) {
       const std::string shared = SharedFolder(dir);
       const std::string bashrc = dir.write("home/.bashrc", "export PATH\n");
       fs::create_symlink(bashrc, shared + "/quillpress.ini");
       GiveToNobody(shared + "/quillpress.ini");
       return std::pair{shared, std::vector<std::string>{"--help"}};
     },
     [](const testing::TempDir& dir, const testing::ProcessResult& result) {
       EXPECT_EQ(result.exitCode, 0) << result.err;
       EXPECT_NE(
           result.out.find("Settings file: " + dir.file("home/config/quillpress/quillpress.ini") +
                           "\nEntity list:   none\nOther users may change the program's "
                           "folder: nothing beside the program is used.\n"),
           std::string::npos)
           << result.out;
       EXPECT_EQ(ReadFile(dir.file("home/.bashrc")), "export PATH\n");
     },
     ""},
    // An entity list in share/quillpress above a copy in x/ (as /tmp/share/quillpress is above
    // /tmp/x) does not make the copy an installed one that reads it.
    {"AnEntityListAboveACopy",
     [](const testing::TempDir& dir) {
       fs::create_directories(dir.path() / "share" / "quillpress");
       fs::create_directories(dir.path() / "x");
       fs::create_directories(dir.path() / "home" / "config" / "quillpress");
       const std::string planted =
           dir.write("share/quillpress/quillpress.ent", "\xe9\tPLANTED\r\n");
       GiveToNobody(planted);
       dir.write("x/quillpress.ini", "[Main]\r\nEntities=1\r\n");
       dir.write("home/config/quillpress/quillpress.ini", "[Main]\r\nEntities=1\r\n");
       return std::pair{dir.file("x"), std::vector<std::string>{dir.write("caf.txt", "caf\xe9")}};
     },
     [](const testing::TempDir& dir, const testing::ProcessResult& result) {
       EXPECT_EQ(result.exitCode, 0) << result.err;
       EXPECT_EQ(ReadFile(dir.file("caf.html")).find("PLANTED"), std::string::npos);
     },
     ""},
    // A text whose document would be itself.
    {"AnHtmlText",
     [](const testing::TempDir& dir) {
       return std::pair{dir.path().string(),
                        std::vector<std::string>{dir.write("page.html", kSecret)}};
     },
     [](const testing::TempDir& dir, const testing::ProcessResult& result) {
       EXPECT_EQ(result.exitCode, 1);
       EXPECT_NE(result.out.find("quillpress: Cannot create file \"" + dir.file("page.html") +
                                 "\". It is the text being converted, which the document would "
                                 "replace; nothing was changed"),
                 std::string::npos)
           << result.out;
       EXPECT_EQ(result.out.find("Overwrite?"), std::string::npos) << result.out;
       EXPECT_EQ(ReadFile(dir.file("page.html")), kSecret);
     },
     "y\n"},
    {"ALinkToItsDocument",
     [](const testing::TempDir& dir) {
       dir.write("a.html", kSecret);
       fs::create_symlink("a.html", dir.file("a.txt"));
       return std::pair{dir.path().string(), std::vector<std::string>{dir.file("a.txt")}};
     },
     [](const testing::TempDir& dir, const testing::ProcessResult& result) {
       EXPECT_EQ(result.exitCode, 1);
       EXPECT_EQ(ReadFile(dir.file("a.html")), kSecret);
       EXPECT_TRUE(fs::is_symlink(dir.file("a.txt")));
     },
     "y\n"},
    // Two texts of one document in one run: the second asks, and where nobody can be asked the
    // first one's document stays.
    {"TwoTextsOfOneDocument",
     [](const testing::TempDir& dir) {
       return std::pair{
           dir.path().string(),
           std::vector<std::string>{dir.write("a.txt", "first"), dir.write("a.text", "second")}};
     },
     [](const testing::TempDir& dir, const testing::ProcessResult& result) {
       EXPECT_EQ(result.exitCode, 1);
       EXPECT_NE(ReadFile(dir.file("a.html")).find("<p>first</p>"), std::string::npos);
     },
     ""},
};

class HostileInput : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileInput, IsRefused) {
  testing::TempDir dir;
  fs::create_directories(dir.path() / "home" / "config");
  const auto [folder, args] = GetParam().plant(dir);
  const std::string program = testing::CopyProgramInto(folder);
  testing::RunOptions options;
  options.environment = {{"HOME", dir.file("home")}, {"XDG_CONFIG_HOME", dir.file("home/config")}};
  const testing::ProcessResult result =
      GetParam().typed.empty()
          ? testing::RunProgram(program, args, dir.path().string(), options)
          : testing::RunOnTerminal(program, args, dir.path().string(), GetParam().typed);
  GetParam().check(dir, result);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileInput, ::testing::ValuesIn(kHostile),
                         [](const auto& tc) { return tc.param.name; });

}  // namespace
}  // namespace quillpress
