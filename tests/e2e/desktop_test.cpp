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

// Starts the program (the arguments after the first, which names the file for stderr) in the
// background and answers its boxes as ANSWERS lists them, "caption=key" separated by "|": waits
// for a visible window of that caption, reports its caption (and whether a window captioned WATCH
// is visible then, when WATCH is set), presses the key in it and waits for it to go. Then reports
// the program's exit code. A box that does not come before the program ends is not reported.
// The program runs without XDG_RUNTIME_DIR, as after su or over ssh -X, and with the variables
// PROGRAM_ENV sets (separated by spaces), it alone.
constexpr char kAnswerTheBoxes[] = R"sh(
err=$1
shift
unset XDG_RUNTIME_DIR
read -ra program_env <<<"${PROGRAM_ENV:-}"
env "${program_env[@]}" "$@" 2>"$err" &
program=$!
IFS='|' read -ra steps <<<"$ANSWERS"
for step in "${steps[@]}"; do
  caption=${step%=*}
  window=
  for attempt in $(seq 1 400); do
    window=$(xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$window" ] || break
  echo "shown: $(xdotool getwindowname "$window")"
  if [ -n "${WATCH:-}" ] && xdotool search --onlyvisible --name "^$WATCH\$" >/dev/null 2>&1; then
    echo "also shown: $WATCH"
  fi
  xdotool windowfocus --sync "$window" key "${step##*=}"
  while xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null | grep -qx "$window"; do
    sleep 0.05
  done
done
wait "$program"
echo "exit: $?"
)sh";

class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kXvfbRun) || !fs::exists(kXdotool)) {
      GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    }
    program_ = testing::CopyProgramInto(dir_.path().string(), /*withWindowModule=*/true);
    script_ = dir_.write("answer.sh", kAnswerTheBoxes);
  }

  // Runs the program on `arguments` on a display of its own, answering its boxes as `answers`
  // says (see kAnswerTheBoxes); what the script reports.
  std::string runAndAnswer(const std::vector<std::string>& arguments,
                           const std::string& answers = "quillpress=Return",
                           const std::string& watch = "", const std::string& programEnv = "") {
    testing::RunOptions onDisplay;
    onDisplay.display = testing::Display::kOwn;
    onDisplay.environment = {{"ANSWERS", answers}, {"WATCH", watch}, {"PROGRAM_ENV", programEnv}};
    // A server that does not reset when its last client leaves: xdotool's short connections
    // would otherwise have it refuse the program's own now and then.
    std::vector<std::string> command = testing::XvfbRunOptions();
    command.insert(command.end(), {"-s", "-screen 0 1280x1024x24 -noreset", "bash", script_,
                                   dir_.file("err"), program_});
    command.insert(command.end(), arguments.begin(), arguments.end());
    const auto result = testing::RunProgram(kXvfbRun, command, dir_.path().string(), onDisplay);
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
    EXPECT_EQ(runAndAnswer({c.argument}), "shown: quillpress\nexit: 2\n")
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
  EXPECT_EQ(runAndAnswer({source}), "exit: 0\n");
  EXPECT_NE(ReadFile(dir_.file("fine.html")).find("<p>all well</p>"), std::string::npos);
  // Nothing on stderr, although the display has no XDG_RUNTIME_DIR beside it.
  EXPECT_EQ(ReadFile(dir_.file("err")), "");
}

// The virtual display has no notification area: the progress has a window of its own, there
// while the question is asked, gone with the program.
TEST_F(Desktop, WithoutANotificationAreaTheProgressHasAWindow) {
  const std::string source = dir_.write("again.txt", "once more\r\n");
  dir_.write("again.html", "old");
  EXPECT_EQ(runAndAnswer({source}, "quillpress: HTML file exists=alt+y", "quillpress progress"),
            "shown: quillpress: HTML file exists\nalso shown: quillpress progress\nexit: 0\n")
      << ReadFile(dir_.file("err"));
  EXPECT_NE(ReadFile(dir_.file("again.html")).find("<p>once more</p>"), std::string::npos);
}

// A selection from the file manager: one process, a box for the name that is no file, and one
// question whose "Yes to All" also replaces the next existing document.
TEST_F(Desktop, SeveralFilesAreConvertedInOneRunWithAnAnswerForAll) {
  std::vector<std::string> arguments = {dir_.file("gone.txt")};
  for (const char* name : {"s1", "s2", "s3"}) {
    arguments.push_back(dir_.write(std::string(name) + ".txt", std::string("text of ") + name));
    if (std::string(name) != "s3") dir_.write(std::string(name) + ".html", "old");
  }
  EXPECT_EQ(runAndAnswer(arguments, "quillpress=Return|quillpress: HTML file exists=alt+a"),
            "shown: quillpress\nshown: quillpress: HTML file exists\nexit: 2\n")
      << ReadFile(dir_.file("err"));
  for (const char* name : {"s1", "s2", "s3"}) {
    EXPECT_NE(ReadFile(dir_.file(std::string(name) + ".html")).find(std::string("text of ") + name),
              std::string::npos)
        << name;
  }
}

// Started from a terminal on a desktop, the question and the errors are the terminal's: the user
// who typed the command answers there, and no box waits unseen.
TEST_F(Desktop, OnATerminalTheQuestionAndTheErrorsAreTheTerminals) {
  dir_.write("notes.txt", "new text\r\n");
  dir_.write("notes.html", "old");
  std::vector<std::string> command = testing::XvfbRunOptions();
  command.insert(command.end(), {"-s", "-screen 0 1024x768x24", program_, "notes.txt", "gone.txt"});
  const auto result = testing::RunOnTerminal(kXvfbRun, command, dir_.path().string(), "y\n",
                                             testing::Display::kOwn);
  ASSERT_FALSE(result.timedOut) << result.out;
  EXPECT_EQ(result.exitCode, 2) << result.out;
  EXPECT_NE(result.out.find("\"notes.html\" already exists. Overwrite? [y/N/a/q] "),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("cannot convert \"gone.txt\": no such file"), std::string::npos)
      << result.out;
  EXPECT_NE(ReadFile(dir_.file("notes.html")).find("<p>new text</p>"), std::string::npos);
}

// The dynamic loader names every library it loads (LD_DEBUG=libs): a conversion with nothing to
// show loads no Qt library, on a display or without one; one with a question to ask does.
constexpr char kListLibraries[] = "LD_DEBUG=libs";

bool LoadedQt(const std::string& loaderLog) {
  return loaderLog.find("libQt6") != std::string::npos;
}

TEST_F(Desktop, AConversionWithNothingToShowLoadsNoQt) {
  const std::string source = dir_.write("plain.txt", "just text\r\n");
  testing::RunOptions headless;
  headless.environment = {{"LD_DEBUG", "libs"}};
  const auto result = testing::RunProgram(program_, {source}, dir_.path().string(), headless);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The log is there: the C++ library is loaded by name.
  EXPECT_NE(result.err.find("libstdc++"), std::string::npos) << result.err;
  EXPECT_FALSE(LoadedQt(result.err)) << result.err;

  fs::remove(dir_.path() / "plain.html");
  EXPECT_EQ(runAndAnswer({source}, "", "", kListLibraries), "exit: 0\n");
  const std::string onDisplay = ReadFile(dir_.file("err"));
  EXPECT_NE(onDisplay.find("libstdc++"), std::string::npos) << onDisplay;
  EXPECT_FALSE(LoadedQt(onDisplay)) << onDisplay;
  EXPECT_NE(ReadFile(dir_.file("plain.html")).find("<p>just text</p>"), std::string::npos);
}

TEST_F(Desktop, AConversionThatMustAskLoadsQtForTheQuestion) {
  const std::string source = dir_.write("asked.txt", "new text\r\n");
  dir_.write("asked.html", "old");
  EXPECT_EQ(runAndAnswer({source}, "quillpress: HTML file exists=alt+y", "", kListLibraries),
            "shown: quillpress: HTML file exists\nexit: 0\n");
  EXPECT_TRUE(LoadedQt(ReadFile(dir_.file("err")))) << ReadFile(dir_.file("err"));
  EXPECT_NE(ReadFile(dir_.file("asked.html")).find("<p>new text</p>"), std::string::npos);
}

// Under a limit on address space Qt's own threads cannot start, and Qt would wait for them for
// ever: the run goes the console's way instead (here: nobody to ask, so the document stays).
TEST_F(Desktop, WhereQtCannotStartTheRunGoesTheConsolesWay) {
  const std::string source = dir_.write("tight.txt", "new text\r\n");
  dir_.write("tight.html", "old");
  testing::RunOptions onDisplay;
  onDisplay.display = testing::Display::kOwn;
  onDisplay.environment = {{"ANSWERS", ""}};
  std::vector<std::string> command = testing::XvfbRunOptions();
  command.insert(command.end(),
                 {"-s", "-screen 0 1280x1024x24 -noreset", "bash", script_, dir_.file("err"),
                  "/bin/sh", "-c", "ulimit -v 100000 && exec \"$0\" \"$@\"", program_, source});
  const auto result = testing::RunProgram(kXvfbRun, command, dir_.path().string(), onDisplay);
  EXPECT_EQ(result.out, "exit: 1\n") << ReadFile(dir_.file("err"));
  EXPECT_NE(ReadFile(dir_.file("err"))
                .find("quillpress: \"" + dir_.file("tight.html") +
                      "\" already exists. Not replaced: there is no terminal to ask.\n"),
            std::string::npos)
      << ReadFile(dir_.file("err"));
  EXPECT_EQ(ReadFile(dir_.file("tight.html")), "old");
}

}  // namespace
}  // namespace quillpress
