#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "process.h"
#include "test_support.h"

namespace quillpress {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::RunProgram;

// A private copy of the program in a temporary folder, run without a display.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override { program_ = testing::CopyProgramInto(dir_.path().string()); }

  testing::ProcessResult run(const std::vector<std::string>& args) {
    return RunProgram(program_, args, dir_.path().string());
  }

  testing::TempDir dir_;
  std::string program_;
};

TEST_F(CommandLine, ConvertsTheFileBesideItAndExitsZero) {
  const std::string bytes("plain\r\n\x01\x80\xff bytes\n");
  const std::string source = dir_.write("in.txt", bytes);
  const auto result = run({source});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string html = ReadFile(dir_.file("in.html"));
  EXPECT_EQ(html.rfind("<!DOCTYPE HTML PUBLIC", 0), 0u);
  EXPECT_NE(html.find("<title>in</title>"), std::string::npos);
  // Bytes a document cannot hold become references; Latin-1 letters stay bytes.
  EXPECT_NE(html.find("<p>&#65533;&#8364;\xff bytes</p>\r\n"), std::string::npos);
}

// A file with a NUL byte (a picture named .txt) is no text: no document, exit 1, and why.
TEST_F(CommandLine, RefusesAFileThatIsNoText) {
  const std::string source =
      dir_.write("picture.txt", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
  const auto result = run({source});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "quillpress: Cannot open file \"" + source +
                            "\". The file is not a text file: it holds a NUL character\n");
  EXPECT_EQ(testing::ListDir(dir_.path()), (std::vector<std::string>{"picture.txt", "quillpress"}));
}

TEST_F(CommandLine, ResolvesRelativePaths) {
  fs::create_directory(dir_.path() / "sub");
  dir_.write("sub/first.txt", "one");
  const auto result = run({"sub/first.txt"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(ReadFile(dir_.file("sub/first.html")).find("<p>one</p>"), std::string::npos);
}

// Texts whose emphasis stays open at the end: each file's document must not depend on the
// files converted before it in the same run.
struct BatchText {
  const char* name;
  const char* document;
  const char* text;
};
const BatchText kBatchTexts[] = {
    {"a.txt", "a.html", "_opened and never closed\r\n"},
    {"b.txt", "b.html", "a_b *c\r\n"},
    {"c.txt", "c.html", "third_ file\r\n"},
};

TEST_F(CommandLine, ConvertsEveryFileInOrderEachAsItWouldBeAlone) {
  // The documents each file gets in a run of its own.
  std::vector<std::string> alone;
  for (const BatchText& file : kBatchTexts) {
    ASSERT_EQ(run({dir_.write(file.name, file.text)}).exitCode, 0);
    alone.push_back(ReadFile(dir_.file(file.document)));
    fs::remove(dir_.path() / file.document);
  }
  // One run: a missing name is skipped and reported, an existing document is kept (nobody can be
  // asked), the others are written; the worst outcome is the exit code.
  dir_.write("b.html", "old");
  const auto result = run({"a.txt", "missing.txt", "b.txt", "c.txt"});
  EXPECT_EQ(result.exitCode, 2) << result.err;
  EXPECT_EQ(ReadFile(dir_.file("a.html")), alone[0]);
  EXPECT_EQ(ReadFile(dir_.file("b.html")), "old");
  EXPECT_EQ(ReadFile(dir_.file("c.html")), alone[2]);
  EXPECT_NE(result.err.find("quillpress: cannot convert \"missing.txt\": no such file\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("\"b.html\" already exists. Not replaced"), std::string::npos);
  // The file after one whose emphasis stayed open.
  fs::remove(dir_.path() / "b.html");
  fs::remove(dir_.path() / "c.html");
  EXPECT_EQ(run({"a.txt", "b.txt", "c.txt"}).exitCode, 1);
  EXPECT_EQ(ReadFile(dir_.file("b.html")), alone[1]);
  EXPECT_EQ(ReadFile(dir_.file("c.html")), alone[2]);
}

TEST_F(CommandLine, TheWorstOutcomeOfARunIsItsExitCode) {
  dir_.write("ok.txt", "fine");
  dir_.write("fails.txt", "text");
  fs::create_directory(dir_.path() / "fails.html");
  fs::create_directory(dir_.path() / "folder.txt");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  const Case cases[] = {
      {{"ok.txt"}, 0},
      {{"ok.txt", "ok.txt"}, 1},                   // the second finds a document nobody can replace
      {{"fails.txt", "ok.txt"}, 1},                // a failed conversion
      {{"fails.txt", "folder.txt", "ok.txt"}, 2},  // an argument that is no regular file
      {{"--", "-x.txt", "ok.txt"}, 2},             // after "--" even "-x.txt" is a file name
  };
  for (const Case& c : cases) {
    fs::remove(dir_.path() / "ok.html");
    const auto result = run(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.args.front() << ": " << result.err;
    // The files after a failure or a bad argument are still converted.
    EXPECT_TRUE(fs::exists(dir_.path() / "ok.html")) << c.args.front();
  }
}

// The question on a terminal, through a pseudo-terminal with the answer typed ahead: with several
// files, "a" replaces this and every later document, "q" keeps them, both without asking again.
TEST_F(CommandLine, OnATerminalAnAnswerForAllHoldsForTheRestOfTheRun) {
  struct Case {
    std::string typed;
    std::vector<std::string> args;
    std::string prompt;
    bool replaced;
  };
  const Case cases[] = {
      {"a\n", {"x1.txt", "x2.txt", "x3.txt"}, "Overwrite? [y/N/a/q] ", true},
      {"q\n", {"x1.txt", "x2.txt", "x3.txt"}, "Overwrite? [y/N/a/q] ", false},
      {"Y\n", {"x1.txt"}, "Overwrite? [y/N] ", true},
      {"\n", {"x1.txt"}, "Overwrite? [y/N] ", false},
  };
  for (const char* name : {"x1.txt", "x2.txt", "x3.txt"})
    dir_.write(name, "new text");
  for (const Case& c : cases) {
    dir_.write("x1.html", "old");
    dir_.write("x2.html", "old");
    fs::remove(dir_.path() / "x3.html");
    const auto result = testing::RunOnTerminal(program_, c.args, dir_.path().string(), c.typed);
    ASSERT_FALSE(result.timedOut) << result.out;
    EXPECT_EQ(result.exitCode, 0) << result.out;
    const std::string& shown = result.out;
    EXPECT_NE(shown.find("\"x1.html\" already exists. " + c.prompt), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\"x2.html\" already exists."), std::string::npos) << shown;
    const bool many = c.args.size() > 1;
    for (const char* document : {"x1.html", "x2.html"}) {
      if (!many && std::string(document) == "x2.html") continue;
      EXPECT_EQ(ReadFile(dir_.file(document)) != "old", c.replaced) << c.typed << document;
    }
    if (many) {
      // A document that did not exist is written whatever the answer; the progress line names
      // each file and its place in the run.
      EXPECT_NE(ReadFile(dir_.file("x3.html")).find("<p>new text</p>"), std::string::npos);
      EXPECT_NE(shown.find("[3/3] x3.txt "), std::string::npos) << shown;
    }
  }
}

// An answer longer than any buffer answers its own question only; with stderr going to a log, the
// question is asked on the terminal all the same, and nothing of it goes into the log.
TEST_F(CommandLine, OnATerminalEachLineAnswersOneQuestion) {
  for (const char* name : {"x1.txt", "x2.txt", "x3.txt"})
    dir_.write(name, "new text");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string typed;
    std::vector<bool> replaced;
  };
  const Case cases[] = {
      {"an over-long answer",
       {program_, "x1.txt", "x2.txt", "x3.txt"},
       "n" + std::string(62, ' ') + "a\ny\nn\n",
       {false, true, false}},
      {"stderr to a log",
       {"/bin/sh", "-c", "exec \"$0\" x1.txt x2.txt x3.txt 2>log", program_},
       "y\nq\n",
       {true, false, false}},
  };
  for (const Case& c : cases) {
    for (const char* document : {"x1.html", "x2.html", "x3.html"})
      dir_.write(document, "old");
    const std::vector<std::string> args(c.args.begin() + 1, c.args.end());
    const auto result = testing::RunOnTerminal(c.args.front(), args, dir_.path().string(), c.typed);
    ASSERT_FALSE(result.timedOut) << c.name << ": " << result.out;
    EXPECT_EQ(result.exitCode, 0) << c.name << ": " << result.out;
    EXPECT_NE(result.out.find("\"x2.html\" already exists. Overwrite? [y/N/a/q] "),
              std::string::npos)
        << c.name << ": " << result.out;
    const char* documents[] = {"x1.html", "x2.html", "x3.html"};
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(ReadFile(dir_.file(documents[i])) != "old", c.replaced[i])
          << c.name << ": " << documents[i];
    }
  }
  EXPECT_EQ(ReadFile(dir_.file("log")), "");
}

TEST_F(CommandLine, ConvertsOnADisplayWithTheTrayIcon) {
  const char* xvfbRun = "/usr/bin/xvfb-run";
  if (!fs::exists(xvfbRun)) GTEST_SKIP() << "xvfb-run is not installed";
  const std::string source = dir_.write("shown.txt", "on screen");
  testing::RunOptions onDisplay;
  onDisplay.display = testing::Display::kOwn;
  // The program alone on a fresh server: no other client keeps it from resetting.
  std::vector<std::string> command = testing::XvfbRunOptions();
  command.insert(command.end(), {program_, source});
  const auto result = RunProgram(xvfbRun, command, dir_.path().string(), onDisplay);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(ReadFile(dir_.file("shown.html")).find("<p>on screen</p>"), std::string::npos);
}

TEST_F(CommandLine, AWaylandSocketQtCannotUseFallsBackToTheConsole) {
  if (!testing::QtWaylandPluginMissing()) GTEST_SKIP() << "Qt's Wayland plugin is installed";
  const std::string socket = dir_.file("wayland-test");
  const testing::ListeningSocket listening(socket);
  const std::string source = dir_.write("w.txt", "wayland");
  const auto result =
      RunProgram(program_, {source}, dir_.path().string(),
                 {.display = testing::Display::kOwn, .environment = {{"WAYLAND_DISPLAY", socket}}});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(fs::exists(dir_.file("w.html")));
}

TEST_F(CommandLine, RejectsWhatIsNotARegularFile) {
  fs::create_directory(dir_.path() / "folder.txt");
  struct Case {
    std::string argument;
    std::string says;
  };
  for (const Case& c : {Case{dir_.file("missing.txt"), "no such file"},
                        Case{dir_.file("folder.txt"), "not a regular file"}}) {
    const auto result = run({c.argument});
    EXPECT_EQ(result.exitCode, 2) << c.argument;
    EXPECT_NE(result.err.find("\"" + c.argument + "\": " + c.says), std::string::npos)
        << result.err;
  }
  EXPECT_FALSE(fs::exists(dir_.path() / "folder.html"));
}

// Another program changes the input between the job's two readings (a preloaded library pauses
// the job there), in ways that leave its size and modification time as they were: the job
// stops with the input's error and leaves nothing. The job reads its input twice where its
// progress is shown: on a terminal.
TEST_F(CommandLine, AnInputChangedBetweenTheReadingsGivesNoDocument) {
  struct Case {
    const char* name;
    std::vector<std::string> change;
  };
  const std::string source = fs::canonical(dir_.path()).string() + "/in.txt";
  const Case cases[] = {
      {"write() and touch -r",
       {"QUILLPRESS_TEST_PAUSE_COMMAND=touch -r in.txt stamp && printf REWRITTEN 1<>in.txt && "
        "touch -r stamp in.txt && rm stamp"}},
      {"a write through a shared mapping written to before",
       {"QUILLPRESS_TEST_PAUSE_MAP_WRITE=REWRITTEN"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.write("in.txt", "the first version of the text\nand its second line\n");
    std::vector<std::string> args = c.change;
    args.push_back(std::string("LD_PRELOAD=") + QUILLPRESS_PAUSE_BETWEEN_PASSES);
    args.push_back("QUILLPRESS_TEST_PAUSE_FILE=" + source);
    args.insert(args.end(), {program_, "in.txt"});
    const auto result = testing::RunOnTerminal("/usr/bin/env", args, dir_.path().string(), "");
    ASSERT_FALSE(result.timedOut) << result.out;
    EXPECT_EQ(result.exitCode, 1) << result.out;
    EXPECT_NE(result.out.find("quillpress: Cannot open file \"in.txt\". The file changed while it "
                              "was being read\r\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(ReadFile(source).rfind("REWRITTEN", 0), 0u) << "the input was not changed";
    EXPECT_EQ(testing::ListDir(dir_.path()), (std::vector<std::string>{"in.txt", "quillpress"}));
  }
}

// Where nobody sees its progress (stderr is no terminal), the job reads its input once: the
// preloaded library that changes the input at the second reading's start never does.
TEST_F(CommandLine, WithNobodyWatchingTheInputIsReadOnce) {
  const std::string source = fs::canonical(dir_.path()).string() + "/in.txt";
  dir_.write("in.txt", "the first version of the text\nand its second line\n");
  testing::RunOptions options;
  options.environment = {{"QUILLPRESS_TEST_PAUSE_MAP_WRITE", "REWRITTEN"},
                         {"LD_PRELOAD", QUILLPRESS_PAUSE_BETWEEN_PASSES},
                         {"QUILLPRESS_TEST_PAUSE_FILE", source}};
  const auto result = RunProgram(program_, {"in.txt"}, dir_.path().string(), options);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(ReadFile(source), "the first version of the text\nand its second line\n");
  EXPECT_NE(ReadFile(dir_.file("in.html")).find("<p>the first version of the text</p>\r\n"),
            std::string::npos);
}

// A file of /proc says it is empty whatever it holds: it is refused, not made an empty document.
TEST_F(CommandLine, AFileOfUnknownSizeIsRefused) {
  fs::create_symlink("/proc/version", dir_.path() / "x.txt");
  const auto result = run({"x.txt"});
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_EQ(result.err,
            "quillpress: Cannot open file \"x.txt\". The size of the file is not known\n");
  EXPECT_FALSE(fs::exists(dir_.path() / "x.html"));
}

TEST_F(CommandLine, AnswersOptionsWithoutAWindow) {
  const auto help = run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("Usage: quillpress [--] [FILE...]"), std::string::npos);

  const auto version = run({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "quillpress v1.1 (file version 1.0.1.0)\n");

  const auto unknown = run({"--frobnicate"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_EQ(unknown.err, "quillpress: unknown option \"--frobnicate\"\nTry 'quillpress --help'.\n");
  EXPECT_EQ(unknown.out, "");
}

TEST_F(CommandLine, DoubleDashEndsTheOptions) {
  dir_.write("-notes.txt", "dashed");
  const auto result = run({"--", "-notes.txt"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(ReadFile(dir_.file("-notes.html")).find("<p>dashed</p>"), std::string::npos);
  // Without "--" a name that is no file reads as an option.
  EXPECT_NE(run({"-other.txt"}).err.find("unknown option \"-other.txt\""), std::string::npos);
  const auto missing = run({"--", "--help"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("cannot convert \"--help\": no such file"), std::string::npos);
}

// A UTF-8 text's document is valid HTML 4.01 Strict, checked by OpenSP against the W3C's DTD
// (characters beyond U+FFFF aside: OpenSP's own character set stops there), and the same text in
// UTF-16, either byte order, gives the same document.
TEST_F(CommandLine, AUtf8OrUtf16DocumentIsValidHtml401Strict) {
  const std::string catalog = "/usr/share/xml/w3c-sgml-lib/schema/dtd/sgml.soc";
  if (!fs::exists("/usr/bin/onsgmls") || !fs::exists(catalog)) {
    GTEST_SKIP() << "OpenSP or the W3C DTDs are not installed";
  }
  const std::u16string text =
      u"Caf\u00e9 cr\u00e8me \u2014 \u201cquoted\u201d & <b>\r\n"
      u"_na\u00efve_ *r\u00f4le* at www.example.org/\u00e9t\u00e9 (see it)\r\n";
  const auto utf16 = [&](bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
      const char low = static_cast<char>(unit & 0xFF);
      const char high = static_cast<char>(unit >> 8);
      bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
  };
  const std::pair<const char*, std::string> encodings[] = {
      {"UTF-8",
       "\xEF\xBB\xBF"
       "Caf\xC3\xA9 cr\xC3\xA8me \xE2\x80\x94 \xE2\x80\x9Cquoted\xE2\x80\x9D & <b>\r\n"
       "_na\xC3\xAFve_ *r\xC3\xB4le* at www.example.org/\xC3\xA9t\xC3\xA9 (see it)\r\n"},
      {"UTF-16, little end first", utf16(false)},
      {"UTF-16, big end first", utf16(true)},
  };
  for (const auto& [name, bytes] : encodings) {
    SCOPED_TRACE(name);
    fs::remove(dir_.file("caf\xC3\xA9.html"));
    const std::string source = dir_.write("caf\xC3\xA9.txt", bytes);
    const auto result = run({source});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string document = ReadFile(dir_.file("caf\xC3\xA9.html"));
    EXPECT_NE(document.find("<title>caf&#233;</title>"), std::string::npos);
    EXPECT_NE(document.find("<p>Caf&#233; cr&#232;me &#8212; &#8220;quoted&#8221; &#038; "
                            "&#060;b&#062;</p>"),
              std::string::npos)
        << document;
    for (const char c : document)
      EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    const auto check =
        RunProgram("/usr/bin/onsgmls", {"-s", "-c", catalog, dir_.file("caf\xC3\xA9.html")},
                   dir_.path().string());
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.err, "");
  }
}

// Texts and stylesheets at the edges of what a document can hold give valid HTML 4.01 Strict
// documents too: a text that gives no paragraph (its body holds an empty division), and a
// stylesheet of characters that a document cannot hold as themselves (they become CSS escapes).
TEST_F(CommandLine, DocumentsAtTheEdgesAreValidHtml401Strict) {
  const std::string catalog = "/usr/share/xml/w3c-sgml-lib/schema/dtd/sgml.soc";
  if (!fs::exists("/usr/bin/onsgmls") || !fs::exists(catalog)) {
    GTEST_SKIP() << "OpenSP or the W3C DTDs are not installed";
  }
  struct Case {
    const char* name;
    std::string text;
    std::string stylesheet;  // none when empty
  };
  const Case cases[] = {
      {"an empty text", "", ""},
      {"empty lines only", "\r\n\n\r\r\n", ""},
      {"the byte order mark alone", "\xEF\xBB\xBF", ""},
      {"a UTF-8 stylesheet", "x", "p { margin: 0 } /* \xE2\x80\x94 a dash */\r\n"},
      {"a Windows-1252 stylesheet", "x", "q { quotes: \"\x93\" \"\x94\" } /* caf\xE9 */\r\n"},
      {"control characters and NUL", "x", std::string("a\x01{}\x1B b\0{}\x7F\x81\r\n", 14)},
      {"malformed UTF-8 after the mark", "x", "\xEF\xBB\xBFp\xE9{}\xE2\x80\n\xC0\xAF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_.file("edge.html"));
    fs::remove(dir_.file("quillpress.ini"));
    if (!c.stylesheet.empty()) {
      const std::string css = dir_.write("edge.css", c.stylesheet);
      dir_.write("quillpress.ini", "[Main]\r\nIncludeCSS=1\r\nCSSFile=" + css + "\r\n");
    }
    const auto result = run({dir_.write("edge.txt", c.text)});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto check = RunProgram("/usr/bin/onsgmls", {"-s", "-c", catalog, dir_.file("edge.html")},
                                  dir_.path().string());
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.err, "");
  }
}

TEST_F(CommandLine, WithoutArgumentsAndWithoutDisplayPrintsUsage) {
  const auto result = run({});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("Usage: quillpress [--] [FILE...]"), std::string::npos);
}

TEST_F(CommandLine, KeepsAnExistingDocumentWhenNobodyCanBeAsked) {
  const std::string source = dir_.write("r.txt", "new");
  const std::string target = dir_.write("r.html", "old");
  const auto result = run({source});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("\"" + target + "\" already exists."), std::string::npos);
  EXPECT_NE(result.err.find("Not replaced"), std::string::npos);
  EXPECT_EQ(ReadFile(target), "old");
}

TEST_F(CommandLine, FailedConversionExitsOneAndLeavesNoFile) {
  const std::string source = dir_.write("d.txt", "text");
  fs::create_directory(dir_.path() / "d.html");
  const auto result = run({source});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err,
            "quillpress: Cannot create file \"" + dir_.file("d.html") + "\". Is a directory\n");
  EXPECT_EQ(testing::ListDir(dir_.path()),
            (std::vector<std::string>{"d.html", "d.txt", "quillpress"}));
}

TEST_F(CommandLine, PermissionsStopTheConversionWithTheSystemsReason) {
  // The program and its folder stay readable for the user it runs as; only the cases change.
  fs::permissions(dir_.path(), fs::perms::all);
  fs::create_directory(dir_.path() / "locked");
  const std::string readOnlyInput = dir_.write("locked/in.txt", "text");
  fs::permissions(readOnlyInput,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(dir_.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec |
                                              fs::perms::group_read | fs::perms::group_exec |
                                              fs::perms::others_read | fs::perms::others_exec);
  const std::string unreadable = dir_.write("secret.txt", "text");
  fs::permissions(unreadable, fs::perms::none);

  struct Case {
    std::string argument;
    std::string message;
  };
  const Case cases[] = {
      {readOnlyInput,
       "Cannot create file \"" + dir_.file("locked/in.html") + "\". Permission denied"},
      {unreadable, "Cannot open file \"" + unreadable + "\". Permission denied"},
  };
  testing::RunOptions asNobody;
  asNobody.user = testing::User::kNobody;
  for (const Case& c : cases) {
    const auto result = RunProgram(program_, {c.argument}, dir_.path().string(), asNobody);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.err, "quillpress: " + c.message + "\n");
  }
  EXPECT_EQ(testing::ListDir(dir_.path() / "locked"), std::vector<std::string>{"in.txt"});
  EXPECT_FALSE(fs::exists(dir_.path() / "secret.html"));
}

// A document over the file-size limit (ulimit -f) fails alone, with the system's reason, and
// leaves nothing; the run goes on with the next file.
TEST_F(CommandLine, AFileSizeLimitFailsOneDocumentAndTheRunGoesOn) {
  dir_.write("s.txt", "small");
  dir_.write("big.txt", std::string(300000, 'x') + "\n");
  dir_.write("c.txt", "third");
  const auto result =
      RunProgram("/bin/sh", {"-c", "ulimit -f 100 && exec \"$0\" s.txt big.txt c.txt", program_},
                 dir_.path().string());
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_EQ(result.err, "quillpress: Cannot create file \"big.html\". File too large\n");
  EXPECT_EQ(
      testing::ListDir(dir_.path()),
      (std::vector<std::string>{"big.txt", "c.html", "c.txt", "quillpress", "s.html", "s.txt"}));
}

// Only a regular file is replaced by a document; whatever else stands in its place stays, and the
// message says what it is. A new document has the usual mode, 0666 less the umask.
TEST_F(CommandLine, TargetsThatAreNoRegularFileAreRefused) {
  ASSERT_EQ(::mkfifo(dir_.file("pipe.html").c_str(), 0644), 0);
  const testing::ListeningSocket socket(dir_.file("socket.html"));
  fs::create_symlink("/dev/null", dir_.path() / "device.html");
  fs::create_symlink("nowhere.html", dir_.path() / "dangling.html");
  fs::create_directory(dir_.path() / "folder.html");
  struct Case {
    const char* name;
    const char* reason;
  };
  const Case cases[] = {
      {"pipe", "It is a pipe (FIFO), not a regular file"},
      {"socket", "It is a socket, not a regular file"},
      {"device", "It is a device, not a regular file"},
      {"dangling", "It is a symbolic link to a file that does not exist"},
      {"folder", "Is a directory"},
  };
  for (const Case& c : cases) {
    const std::string source = dir_.write(std::string(c.name) + ".txt", "text");
    const std::string target = dir_.file(std::string(c.name) + ".html");
    const auto result = run({source});
    EXPECT_EQ(result.exitCode, 1) << c.name;
    EXPECT_EQ(result.err, "quillpress: Cannot create file \"" + target + "\". " + c.reason + "\n");
  }
  EXPECT_TRUE(fs::is_fifo(dir_.path() / "pipe.html"));
  EXPECT_TRUE(fs::is_socket(dir_.path() / "socket.html"));
  EXPECT_EQ(fs::read_symlink(dir_.path() / "device.html"), "/dev/null");
  EXPECT_EQ(fs::read_symlink(dir_.path() / "dangling.html"), "nowhere.html");
  EXPECT_FALSE(fs::exists(dir_.path() / "nowhere.html"));

  dir_.write("new.txt", "text");
  const auto result = RunProgram("/bin/sh", {"-c", "umask 027 && exec \"$0\" new.txt", program_},
                                 dir_.path().string());
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(fs::status(dir_.path() / "new.html").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Names reach the terminal with their control bytes shown, not obeyed.
TEST_F(CommandLine, ControlBytesInNamesAreShownEscaped) {
  const auto result = run({"line\nbreak.txt", "\x1b[2Jclear.txt"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.err,
            "quillpress: cannot convert \"line\\x0abreak.txt\": no such file\n"
            "quillpress: cannot convert \"\\x1b[2Jclear.txt\": no such file\n");
}

// A settings file far larger than any real one is not read: a notice, and the defaults apply.
TEST_F(CommandLine, AHugeSettingsFileIsNotReadAndTheDefaultsApply) {
  const std::string settings = dir_.write("quillpress.ini", "[Main]\r\nURL=0\r\n");
  fs::resize_file(settings, std::uintmax_t{4} << 30);
  const auto result = run({dir_.write("h.txt", "see www.example.org")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "quillpress: The settings file \"" + settings +
                            "\" is larger than 1 MiB: it is not read, and every option has its "
                            "default\n");
  // Links are on by default.
  EXPECT_NE(ReadFile(dir_.file("h.html")).find("<a href="), std::string::npos);
}

TEST_F(CommandLine, UsesTheSettingsFileBesideTheProgram) {
  const std::string css = dir_.write("look.css", "p { color: navy }");
  dir_.write("quillpress.ini", "[main]\r\nincludecss=1\r\nCSSFile=" + css + "\r\n");
  const auto result = run({dir_.write("s.txt", "styled")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(ReadFile(dir_.file("s.html")).find("<!--\r\np { color: navy }\r\n-->"),
            std::string::npos);
}

TEST_F(CommandLine, ConvertsDespiteABrokenSettingsFile) {
  for (const bool asDirectory : {false, true}) {
    fs::remove_all(dir_.path() / "quillpress.ini");
    if (asDirectory) {
      fs::create_directory(dir_.path() / "quillpress.ini");
    } else {
      dir_.write("quillpress.ini", std::string("\x00\xff[Main\r\n=\r\nURL\r\n[[]]=1", 20));
    }
    fs::remove(dir_.path() / "g.html");
    const auto result = run({dir_.write("g.txt", "text")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::exists(dir_.path() / "g.html"));
  }
}

// The runner itself: a program that never ends is killed at its deadline.
TEST(ProcessRunner, KillsAChildThatHangsAtItsDeadline) {
  testing::RunOptions options;
  options.timeout = std::chrono::milliseconds(200);
  const auto result = RunProgram("/bin/sleep", {"30"}, "/", options);
  EXPECT_TRUE(result.timedOut);
  EXPECT_EQ(result.exitCode, -1);
}

}  // namespace
}  // namespace quillpress
