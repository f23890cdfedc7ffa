#include "quillpress/console_observer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "test_support.h"

namespace quillpress {
namespace {

// Two temporary streams standing in for stdin and stderr.
class ConsoleObserverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    in_ = newStream();
    err_ = newStream();
    ASSERT_NE(in_, nullptr);
    ASSERT_NE(err_, nullptr);
  }
  // A stream of a file of its own in the test's folder. (Not std::tmpfile: on Windows it makes its
  // file in the root of the drive, and under Wine it has been seen to fail there.)
  std::FILE* newStream() {
    return std::fopen(dir_.file("stream" + std::to_string(streams_++)).c_str(), "w+b");
  }
  void TearDown() override {
    std::fclose(in_);
    std::fclose(err_);
  }
  void type(const char* answer) {
    std::fputs(answer, in_);
    std::rewind(in_);
  }
  std::string errText() {
    std::fflush(err_);
    std::rewind(err_);
    std::string text;
    char chunk[256];
    while (std::size_t got = std::fread(chunk, 1, sizeof chunk, err_))
      text.append(chunk, got);
    return text;
  }

  testing::TempDir dir_;
  int streams_ = 0;
  std::FILE* in_ = nullptr;
  std::FILE* err_ = nullptr;
};

const std::string kQuestion = "\"/d/r.html\" already exists.\r\nOwerwrite?";

TEST_F(ConsoleObserverTest, AsksOnTheTerminal) {
  struct Case {
    const char* typed;
    bool yes;
  };
  for (const Case& c : {Case{"y\n", true}, Case{"  Yes\n", true}, Case{"n\n", false},
                        Case{"\n", false}, Case{"", false}}) {
    std::rewind(in_);
    type(c.typed);
    ConsoleObserver observer(in_, err_, true, false);
    EXPECT_EQ(observer.confirmOverwrite(kQuestion), c.yes) << c.typed;
  }
  EXPECT_NE(errText().find("quillpress: \"/d/r.html\" already exists. Overwrite? [y/N] "),
            std::string::npos);
}

// The question of one of several files also takes answers for the rest of the run.
TEST_F(ConsoleObserverTest, AsksAboutOneOfSeveralFiles) {
  struct Case {
    const char* typed;
    OverwriteAnswer answer;
  };
  for (const Case& c : {Case{"y\n", OverwriteAnswer::kYes}, Case{"A\n", OverwriteAnswer::kYesToAll},
                        Case{" q\n", OverwriteAnswer::kNoToAll}, Case{"\n", OverwriteAnswer::kNo},
                        Case{"x\n", OverwriteAnswer::kNo}, Case{"", OverwriteAnswer::kNo}}) {
    // A stream of its own for each answer, so that the empty one is the end of the input.
    std::FILE* in = newStream();
    ASSERT_NE(in, nullptr);
    std::fputs(c.typed, in);
    std::rewind(in);
    ConsoleObserver observer(in, err_, true, false);
    EXPECT_EQ(observer.confirmOverwriteOfMany(kQuestion), c.answer) << c.typed;
    // Only the end of the input leaves the question unanswered.
    EXPECT_EQ(observer.overwriteUnanswered(), *c.typed == '\0') << c.typed;
    std::fclose(in);
  }
  EXPECT_NE(errText().find("quillpress: \"/d/r.html\" already exists. Overwrite? [y/N/a/q] "),
            std::string::npos);
}

// One answer is one whole line, however long: what follows its first letter cannot answer the
// next question.
TEST_F(ConsoleObserverTest, AnAnswerIsOneWholeLine) {
  struct Case {
    const char* name;
    std::string typed;
    OverwriteAnswer first;
    OverwriteAnswer second;
  };
  const Case cases[] = {
      {"longer than the buffer", "n" + std::string(62, ' ') + "a\ny\n", OverwriteAnswer::kNo,
       OverwriteAnswer::kYes},
      {"far longer", "y" + std::string(5000, 'q') + "\nn\n", OverwriteAnswer::kYes,
       OverwriteAnswer::kNo},
      {"the last line, without a line end", "a" + std::string(100, ' ') + "q",
       OverwriteAnswer::kYesToAll, OverwriteAnswer::kNo},
  };
  for (const Case& c : cases) {
    std::FILE* in = newStream();
    ASSERT_NE(in, nullptr);
    std::fputs(c.typed.c_str(), in);
    std::rewind(in);
    ConsoleObserver observer(in, err_, true, true);
    EXPECT_EQ(observer.confirmOverwriteOfMany(kQuestion), c.first) << c.name;
    EXPECT_EQ(observer.confirmOverwriteOfMany(kQuestion), c.second) << c.name;
    std::fclose(in);
  }
}

// With stderr going elsewhere (a log), the question is asked on the terminal, where it is seen.
TEST_F(ConsoleObserverTest, AsksOnTheTerminalWhenStderrIsNone) {
  std::FILE* terminal = newStream();
  ASSERT_NE(terminal, nullptr);
  type("y\n");
  {
    ConsoleObserver observer(in_, err_, true, false, terminal);
    EXPECT_TRUE(observer.confirmOverwrite(kQuestion));
  }
  std::rewind(terminal);
  char shown[256] = {};
  EXPECT_GT(std::fread(shown, 1, sizeof shown - 1, terminal), 0u);
  EXPECT_STREQ(shown, "quillpress: \"/d/r.html\" already exists. Overwrite? [y/N] ");
  EXPECT_EQ(errText(), "");
  std::fclose(terminal);
}

// Control bytes in names reach the terminal as text: neither a line break nor an escape sequence
// takes effect, in the question, the messages or the progress line.
TEST_F(ConsoleObserverTest, ShowsControlBytesInNamesEscaped) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"line break", "a\nb", "a\\x0ab"},
      {"escape sequence", "\x1b[31mred", "\\x1b[31mred"},
      {"carriage return, tab, DEL", "\r\t\x7f", "\\x0d\\x09\\x7f"},
      {"UTF-8 and Latin-1 bytes pass", "caf\xc3\xa9 \xe9", "caf\xc3\xa9 \xe9"},
      {"a NUL byte", std::string("a\0b", 3), "a\\x00b"},
      {"8-bit CSI",
       "a\x9b"
       "2Jb",
       "a\\x9b"
       "2Jb"},
      {"C1 bytes at both ends of their range", "\x80\x9f\xa0", "\\x80\\x9f\xa0"},
      {"CSI in UTF-8",
       "a\xc2\x9b"
       "2J",
       "a\\xc2\\x9b"
       "2J"},
      {"UTF-8 continuation bytes in C1's range pass", "\xc4\x80 \xe2\x80\x94",
       "\xc4\x80 \xe2\x80\x94"},
      {"a sequence cut short",
       "\xc4"
       "a",
       "\xc4"
       "a"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ForTerminal(c.text), c.shown) << c.name;

  type("n\nn\n");
  ConsoleObserver observer(in_, err_, true, true);
  observer.confirmOverwrite("\"/d/\x1b]0;x\a.html\" already exists.\r\nOwerwrite?");
  // The whole name, a line break in it included.
  observer.confirmOverwrite("\"/d/a\r\nb.html\" already exists.\r\nOwerwrite?");
  observer.showError("Cannot open file \"/d/a\nb.txt\". No such file or directory");
  observer.setProgressLabel("[1/2] \x1b[2J.txt");
  observer.setProgressMax(1);
  observer.setProgressPosition(0);
  EXPECT_EQ(errText(),
            "quillpress: \"/d/\\x1b]0;x\\x07.html\" already exists. Overwrite? [y/N] "
            "quillpress: \"/d/a\\x0d\\x0ab.html\" already exists. Overwrite? [y/N] "
            "quillpress: Cannot open file \"/d/a\\x0ab.txt\". No such file or directory\n"
            "\r[1/2] \\x1b[2J.txt 0%");
}

TEST_F(ConsoleObserverTest, KeepsTheFileWhenNobodyCanBeAsked) {
  ConsoleObserver observer(in_, err_, false, false);
  EXPECT_FALSE(observer.confirmOverwrite(kQuestion));
  EXPECT_TRUE(observer.overwriteUnanswered());
  EXPECT_EQ(errText(),
            "quillpress: \"/d/r.html\" already exists. Not replaced: there is no terminal to "
            "ask.\n");
}

TEST_F(ConsoleObserverTest, ShowsProgressOnlyOnATerminal) {
  for (const bool terminal : {false, true}) {
    ConsoleObserver observer(in_, err_, false, terminal);
    observer.setStatus("Converting...");
    observer.setProgressMax(200);
    for (std::size_t i = 0; i < 200; ++i)
      observer.setProgressPosition(i);
    observer.setIdle();
  }
  const std::string text = errText();
  EXPECT_NE(text.find("\rConverting...  50%"), std::string::npos);
  EXPECT_EQ(text.find("\rConverting...  50%"), text.rfind("\rConverting...  50%"))
      << "each percentage is drawn once";
#ifdef _WIN32
  // A stream that is no console cannot be asked to understand the erase sequence: blanks.
  const std::string blanks =
      "\r" + std::string(std::string("Converting...  99%").size(), ' ') + "\r";
  EXPECT_EQ(text.substr(text.size() - blanks.size()), blanks);
  EXPECT_EQ(text.find('\033'), std::string::npos);
#else
  EXPECT_EQ(text.substr(text.size() - 4), "\r\033[K");
#endif
}

// Every percentage is drawn once, when the position first reaches it, whatever the range; a new
// status or range draws the next position anew.
TEST_F(ConsoleObserverTest, DrawsEachPercentageWhereItIsReached) {
  for (const std::size_t max : {std::size_t{7}, std::size_t{200}, std::size_t{301}}) {
    std::string expected;
    int last = -1;
    for (std::size_t i = 0; i < max; ++i) {
      const int percent = static_cast<int>(i * 100 / max);
      if (percent != last) expected += "\rNow " + std::to_string(percent) + "%";
      last = percent;
    }
    const std::size_t start = errText().size();
    ConsoleObserver observer(in_, err_, false, true);
    observer.setStatus("Now");
    observer.setProgressMax(max);
    observer.setProgressLabel("Now");
    for (std::size_t i = 0; i < max; ++i)
      observer.setProgressPosition(i);
    observer.setStatus("Again");
    observer.setProgressPosition(max - 1);
    expected += "\rNow " + std::to_string(last) + "%";
    EXPECT_EQ(errText().substr(start), expected) << max;
  }
}

// Neither a file nor the null device is someone to ask; on Windows the C library's own test
// takes the NUL device for a terminal.
TEST_F(ConsoleObserverTest, FilesAndTheNullDeviceAreNoTerminal) {
#ifdef _WIN32
  const char* nullDevice = "NUL";
#else
  const char* nullDevice = "/dev/null";
#endif
  std::FILE* null = std::fopen(nullDevice, "r");
  ASSERT_NE(null, nullptr);
  EXPECT_FALSE(IsTerminal(null));
  EXPECT_FALSE(IsTerminal(in_));
  std::fclose(null);
}

TEST_F(ConsoleObserverTest, ErrorsGoToStderr) {
  ConsoleObserver observer(in_, err_, false, false);
  observer.showError("Cannot open file \"x\". No such file or directory");
  EXPECT_EQ(errText(), "quillpress: Cannot open file \"x\". No such file or directory\n");
}

}  // namespace
}  // namespace quillpress
