// The program as the file manager starts it: on a display, without a terminal to read stderr.
// Runs under a virtual X server (xvfb-run); xdotool finds the program's windows and answers them
// as a user would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "process.h"
#include "test_support.h"

namespace quillpress {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;

constexpr char kXvfbRun[] = "/usr/bin/xvfb-run";
constexpr char kXdotool[] = "/usr/bin/xdotool";

// Starts the program on one argument in the background, waits for a visible window captioned
// "quillpress", reports its caption, presses Return in it and reports the program's exit code.
// stderr goes to the file of the third argument.
constexpr char kAnswerTheBox[] = R"sh(
"$1" "$2" 2>"$3" &
program=$!
window=
for attempt in $(seq 1 400); do
  window=$(xdotool search --onlyvisible --name '^quillpress$' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  kill -0 "$program" 2>/dev/null || break
  sleep 0.05
done
if [ -n "$window" ]; then
  echo "shown: $(xdotool getwindowname "$window")"
  xdotool windowfocus --sync "$window" key Return
fi
wait "$program"
echo "exit: $?"
)sh";

class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kXvfbRun) || !fs::exists(kXdotool)) {
      GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    }
    program_ = testing::CopyProgramInto(dir_.path().string());
    script_ = dir_.write("answer.sh", kAnswerTheBox);
  }

  // Runs the program on `argument` on a display of its own; what the script reports.
  std::string runAndAnswer(const std::string& argument) {
    testing::RunOptions onDisplay;
    onDisplay.display = testing::Display::kOwn;
    // xvfb-run -a takes the first free server number from the one given: starting from one of
    // this process's own keeps runs side by side from racing for the same number.
    const std::string firstServer = std::to_string(100 + ::getpid() % 5000);
    const auto result = testing::RunProgram(
        kXvfbRun, {"-a", "-n", firstServer, "sh", script_, program_, argument, dir_.file("err")},
        dir_.path().string(), onDisplay);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.out;
  }

  testing::TempDir dir_;
  std::string program_;
  std::string script_;
};

TEST_F(Desktop, AnArgumentThatIsNoFileIsShownInAMessageBox) {
  fs::create_directory(dir_.path() / "folder.txt");
  struct Case {
    std::string argument;
    std::string says;
  };
  for (const Case& c : {Case{dir_.file("no/such.txt"), "no such file"},
                        Case{dir_.file("folder.txt"), "not a regular file"}}) {
    SCOPED_TRACE(c.argument);
    // The box stays until it is answered; then the program ends with the same code as without
    // a display, and stderr says it too.
    EXPECT_EQ(runAndAnswer(c.argument), "shown: quillpress\nexit: 2\n")
        << ReadFile(dir_.file("err"));
    EXPECT_NE(ReadFile(dir_.file("err"))
                  .find("quillpress: cannot convert \"" + c.argument + "\": " + c.says),
              std::string::npos)
        << ReadFile(dir_.file("err"));
  }
  EXPECT_FALSE(fs::exists(dir_.path() / "folder.html"));
}

TEST_F(Desktop, AFileIsConvertedWithoutAnyBoxToAnswer) {
  const std::string source = dir_.write("fine.txt", "all well\r\n");
  EXPECT_EQ(runAndAnswer(source), "exit: 0\n");
  EXPECT_NE(ReadFile(dir_.file("fine.html")).find("<p>all well</p>"), std::string::npos);
}

}  // namespace
}  // namespace quillpress
