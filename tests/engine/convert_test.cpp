#include "engine/convert.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/mman.h>
#endif

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>

#include "base/file_names.h"
#include "engine/document.h"
#include "engine/entity_list.h"
#include "recording_observer.h"
#include "test_support.h"

namespace quillpress {
namespace {

using testing::ReadFile;
using testing::RecordingObserver;
using Calls = std::vector<std::string>;

// What a document holds before its first paragraph when no stylesheet is embedded. The title goes
// in as it is, with no escaping, which the case a&b<c relies on.
std::string Head(const std::string& title) {
  return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Strict//EN\"\r\n"
         "\"http://www.w3.org/TR/html4/strict.dtd\">\r\n"
         "<html>\r\n"
         "<head>\r\n"
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\r\n"
         "<meta name=\"author\" content=\"quillpress by Orrinvale "
         "(https://orrinvale.example)\">\r\n"
         "<title>" +
         title +
         "</title>\r\n"
         "</head>\r\n"
         "<body>\r\n";
}

const std::string kTail = "</body>\r\n</html>\r\n";

// A job in a temporary folder with options of its own.
class ConvertFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    options_ = FixedJobOptions();
    // The global points into the fixture, so TearDown has to clear it before the fixture goes.
    Options = &options_;
  }
  void TearDown() override { Options = nullptr; }

  ConversionResult convert(const std::string& source) {
    // The input's path travels in this global and not as an argument, so it has to be set before
    // the call.
    SourceFile = source;
    return ConvertFile(observer_);
  }

  testing::TempDir dir_;
  FixedJobOptions options_;
  RecordingObserver observer_;
};

TEST_F(ConvertFileTest, WritesTheWholeDocumentBesideTheInput) {
  const std::string source =
      dir_.write("report.txt", "First line\r\n\r\n   \nSecond line\rlast\xe9 \x01");
  EXPECT_EQ(convert(source), ConversionResult::kFinished);
  EXPECT_EQ(TargetFile, dir_.file("report.html"));
  EXPECT_EQ(ReadFile(TargetFile), Head("report") +
                                      "<p>First line</p>\r\n"
                                      "<p>   </p>\r\n"
                                      "<p>Second line</p>\r\n"
                                      "<p>last\xe9 &#65533;</p>\r\n" +
                                      kTail);
  EXPECT_EQ(testing::ListDir(dir_.path()), (Calls{"report.html", "report.txt"}));
}

TEST_F(ConvertFileTest, ReportsEveryStepInOrder) {
  observer_.window = true;
  convert(dir_.write("a.txt", "one\r\n\r\ntwo"));
  // The empty line between the two words counts as a line, so the maximum is 3 and the positions
  // run 0, 1, 2. The first position 0 is the reset before loading, the second belongs to the first
  // line.
  EXPECT_EQ(observer_.calls,
            (Calls{"setBusyCursor", "setProgressPosition 0", "setStatus Loading file...",
                   "setResultName a.html", "setProgressMax 3", "setStatus Converting...",
                   "setProgressPosition 0", "setProgressPosition 1", "setProgressPosition 2",
                   "setStatus Finished", "setHandCursor", "setIdle"}));
}

// Where nobody sees the progress, 8-bit text is read once, without a count: no range and no
// position but the first. Text that proves to be UTF-8 is read twice after all, the first time
// from where its first character shows (the first of the usual buffer).
TEST_F(ConvertFileTest, WithNobodyWatchingReportsNoProgress) {
  observer_.window = true;
  observer_.watched = false;
  struct Case {
    const char* name;
    const char* text;
    Calls calls;
  };
  const Case cases[] = {
      {"8-bit text",
       "one\r\n\r\ntw\xe9 x",
       {"setBusyCursor", "setProgressPosition 0", "setStatus Loading file...",
        "setResultName a.html", "setStatus Converting...", "setStatus Finished", "setHandCursor",
        "setIdle"}},
      {"UTF-8 text",
       "one\r\n\r\ntw\xc3\xa9",
       {"setBusyCursor", "setProgressPosition 0", "setStatus Loading file...",
        "setResultName a.html", "setStatus Converting...", "setProgressMax 3",
        "setStatus Converting...", "setProgressPosition 0", "setProgressPosition 1",
        "setProgressPosition 2", "setStatus Finished", "setHandCursor", "setIdle"}},
  };
  for (const Case& c : cases) {
    observer_.calls.clear();
    std::filesystem::remove(dir_.file("a.html"));
    EXPECT_EQ(convert(dir_.write("a.txt", c.text)), ConversionResult::kFinished) << c.name;
    EXPECT_EQ(observer_.calls, c.calls) << c.name;
  }
}

// UTF-16 in either byte order, told by its byte order mark: the same document as the text in
// UTF-8, read once or twice.
TEST_F(ConvertFileTest, ReadsUtf16TextAsUnicode) {
  const auto utf16 = [](std::u16string_view units, bool bigEndian, std::string tail = "") {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : units) {
      const char low = static_cast<char>(unit & 0xFF);
      const char high = static_cast<char>(unit >> 8);
      bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes + tail;
  };
  struct Case {
    const char* name;
    std::string text;
    std::string body;
  };
  const Case cases[] = {
      {"little end first", utf16(u"caf\u00e9 \u2014 <b>\r\n\r\nsecond & last", false),
       "<p>caf&#233; &#8212; &#060;b&#062;</p>\r\n<p>second &#038; last</p>\r\n"},
      {"big end first", utf16(u"caf\u00e9 \u2014 <b>\r\n\r\nsecond & last", true),
       "<p>caf&#233; &#8212; &#060;b&#062;</p>\r\n<p>second &#038; last</p>\r\n"},
      {"a surrogate pair, little end first", utf16(u"x \U0001F600 y\n", false),
       "<p>x &#128512; y</p>\r\n"},
      {"a surrogate pair, big end first", utf16(u"x \U0001F600 y\n", true),
       "<p>x &#128512; y</p>\r\n"},
      {"an unpaired surrogate", utf16(u"x \xD83D y", false), "<p>x &#65533; y</p>\r\n"},
      {"an odd last byte", utf16(u"xy", true, "z"), "<p>xy&#65533;</p>\r\n"},
      {"the mark alone", utf16(u"", false), "<div></div>\r\n"},
  };
  for (const bool watched : {true, false}) {
    observer_.watched = watched;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (watched ? ", read twice" : ", read once"));
      std::filesystem::remove(dir_.file("u.html"));
      EXPECT_EQ(convert(dir_.write("u.txt", c.text)), ConversionResult::kFinished);
      EXPECT_EQ(ReadFile(TargetFile), Head("u") + c.body + kTail);
    }
  }
}

// A NUL character belongs to no text: such a file (a picture, a program, UTF-16 read as bytes)
// is refused before or while it is read, and leaves nothing behind, however late it comes.
TEST_F(ConvertFileTest, AFileHoldingNulIsNoText) {
  std::string late;
  while (late.size() < (std::size_t{3} << 20))
    late += "a line of text well before the end\r\n";
  late += std::string("\0", 1);
  struct Case {
    const char* name;
    std::string text;
    bool detect;
  };
  const Case cases[] = {
      {"8-bit text", std::string("caf\xe9\0 x\r\n", 9), true},
      {"UTF-8 text", std::string("caf\xc3\xa9\r\n\0", 8), true},
      {"UTF-8 text with its mark", std::string("\xEF\xBB\xBFx\0", 5), true},
      {"UTF-16 text", std::string("\xFF\xFEx\0\0\0y\0", 8), true},
      {"UTF-16 text read as bytes", std::string("\xFF\xFEx\0y\0", 6), false},
      {"a NUL after megabytes", late, true},
  };
  for (const bool watched : {true, false}) {
    observer_.watched = watched;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (watched ? ", read twice" : ", read once"));
      options_.detect = c.detect;
      observer_.calls.clear();
      std::filesystem::remove(dir_.file("n.html"));
      const std::string source = dir_.write("n.txt", c.text);
      EXPECT_EQ(convert(source), ConversionResult::kFailed);
      EXPECT_EQ(observer_.callsStartingWith("showError"),
                Calls{"showError Cannot open file \"" + source +
                      "\". The file is not a text file: it holds a NUL character"});
      EXPECT_EQ(testing::ListDir(dir_.path()), Calls{"n.txt"});
    }
  }
}

TEST_F(ConvertFileTest, ShowsTrayHintsWhenNoWindowIsVisible) {
  observer_.window = false;
  observer_.recordProgress = false;
  convert(dir_.write("a.txt", "one\ntwo\nthree\n"));
  EXPECT_EQ(observer_.callsStartingWith("showTrayIcon").size(), 1u);
  // The hint is the share of lines done before the current one, rounded down: 0 of 3, 1 of 3 and 2
  // of 3. It does not reach 100%.
  EXPECT_EQ(observer_.callsStartingWith("setTrayHint"),
            (Calls{"setTrayHint 0%", "setTrayHint 33%", "setTrayHint 66%"}));
}

// A text that gives no paragraph gives a body of one empty division, which shows nothing: HTML
// 4.01 Strict refuses a body without a block.
TEST_F(ConvertFileTest, EmptyInputsGiveAnEmptyDivision) {
  struct Case {
    const char* name;
    const char* bytes;
    bool join;
    const char* progressMax;
  };
  const Case cases[] = {
      {"an empty text", "", false, "setProgressMax 0"},
      {"empty lines only", "\r\n\r\n\n", false, "setProgressMax 3"},
      {"empty lines only, joined", "\r\n\r\n\n", true, "setProgressMax 3"},
      {"the byte order mark alone", "\xEF\xBB\xBF", false, "setProgressMax 0"},
      {"the byte order mark and empty lines", "\xEF\xBB\xBF\r\n\n", false, "setProgressMax 2"},
  };
  for (const bool watched : {true, false}) {
    observer_.watched = watched;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (watched ? ", read twice" : ", read once"));
      options_.join = c.join;
      observer_.calls.clear();
      std::filesystem::remove(dir_.file("e.html"));
      EXPECT_EQ(convert(dir_.write("e.txt", c.bytes)), ConversionResult::kFinished);
      EXPECT_EQ(ReadFile(TargetFile), Head("e") + "<div></div>\r\n" + kTail);
      if (watched) {
        EXPECT_EQ(observer_.callsStartingWith("setProgressMax"), Calls{c.progressMax});
      }
    }
  }
}

TEST_F(ConvertFileTest, NamesTargetAndTitleFromTheFileName) {
  struct Case {
    const char* source;
    const char* target;
    const char* title;
  };
  const Case cases[] = {
      {"report.txt", "report.html", "report"},
      {"README", "README.html", "README"},
      {"a.b.txt", "a.b.html", "a.b"},
      {"x.html.txt", "x.html.html", "x"},
#ifndef _WIN32  // no "<" in Windows file names
      {"a&b<c.txt", "a&b<c.html", "a&#038;b&#060;c"},
#endif
  };
  for (const Case& c : cases) {
    convert(dir_.write(c.source, "text"));
    EXPECT_EQ(TargetFile, dir_.file(c.target));
    EXPECT_EQ(ReadFile(TargetFile), Head(c.title) + "<p>text</p>\r\n" + kTail) << c.source;
  }
}

TEST_F(ConvertFileTest, EmbedsTheStylesheetWithoutWholeCommentLinesAndItsEndTags) {
  const std::string css = dir_.write(
      "style.css",
      "p { margin: 0 }\r\n<!-- whole comment -->\n<!-- opens only\r--> closes only\n</style><p>");
  options_.includeCss = true;
  options_.cssFile = css;
  convert(dir_.write("s.txt", "x"));
  const std::string head = Head("s");
  const std::string withStyle =
      head.substr(0, head.find("</head>")) +
      "<style type=\"text/css\">\r\n<!--\r\np { margin: 0 }\r\n<!-- opens only\r\n"
      "--> closes only\r\n<\\/style><p>\r\n-->\r\n</style>\r\n</head>\r\n<body>\r\n";
  EXPECT_EQ(ReadFile(TargetFile), withStyle + "<p>x</p>\r\n" + kTail);
}

// A stylesheet asked for that cannot be included is left out, and the job says so without
// stopping; one not asked for is no news.
TEST_F(ConvertFileTest, SkipsAStylesheetThatIsGoneOrNotChosenAndSaysSo) {
  struct Case {
    const char* name;
    bool include;
    std::string file;
    std::vector<std::string> notices;
  };
  const std::string deleted = dir_.file("deleted.css");
  for (const Case& c :
       {Case{"Deleted",
             true,
             deleted,
             {"showNotice No stylesheet included: \"" + deleted + "\" is not a file"}},
        Case{"NotIncluded", false, dir_.write("here.css", "p {}"), {}},
        Case{"NoneChosen", true, "", {"showNotice No stylesheet included: none is specified"}}}) {
    options_.includeCss = c.include;
    options_.cssFile = c.file;
    observer_.calls.clear();
    EXPECT_EQ(convert(dir_.write("s.txt", "x")), ConversionResult::kFinished) << c.name;
    EXPECT_EQ(ReadFile(TargetFile), Head("s") + "<p>x</p>\r\n" + kTail) << c.name;
    EXPECT_TRUE(observer_.callsStartingWith("showError").empty());
    EXPECT_EQ(observer_.callsStartingWith("showNotice"), c.notices) << c.name;
  }
}

TEST_F(ConvertFileTest, EntityListThatIsNoFileSwitchesEntitiesOff) {
  // A folder at the list's path exists but cannot be read as a list.
  const std::filesystem::path list = dir_.path() / "folder.ent";
  std::filesystem::create_directory(list);
  options_.entity = true;
  options_.entityListPath = list.string();
  EXPECT_EQ(convert(dir_.write("e.txt", "caf\xe9 <")), ConversionResult::kFinished);
  // The byte E9 stays as it is without a list, but < is still escaped: that escape does not depend
  // on the entity list.
  EXPECT_EQ(ReadFile(TargetFile), Head("e") + "<p>caf\xe9 &#060;</p>\r\n" + kTail);
}

TEST_F(ConvertFileTest, AsksBeforeReplacingAndKeepsTheFileOnNo) {
  const std::string source = dir_.write("r.txt", "new");
  const std::string target = dir_.write("r.html", "old");
  observer_.answerYes = false;
  EXPECT_EQ(convert(source), ConversionResult::kDeclined);
  EXPECT_EQ(ReadFile(target), "old");
  // The question comes before any loading status, so a No costs no reading of the input, and the
  // cursor and idle state are still restored.
  EXPECT_EQ(
      observer_.calls,
      (Calls{"setBusyCursor", "confirmOverwrite \"" + target + "\" already exists.\r\nOwerwrite?",
             "setHandCursor", "setIdle"}));

  // The same input again, now with a Yes, so only the answer can make the difference.
  observer_.answerYes = true;
  EXPECT_EQ(convert(source), ConversionResult::kFinished);
  EXPECT_EQ(ReadFile(target), Head("r") + "<p>new</p>\r\n" + kTail);
}

// A document that would be its own text is refused before anyone is asked: after a yes the only
// copy of the text would be gone.
struct OwnTextCase {
  std::string name;
  std::function<std::string(testing::TempDir&)> make;  // makes the text; gives the path to convert
};

class ConvertOwnTextTest : public ConvertFileTest,
                           public ::testing::WithParamInterface<OwnTextCase> {};

TEST_P(ConvertOwnTextTest, IsRefusedAndNothingChanges) {
  const std::string source = GetParam().make(dir_);
  const std::string target = ChangeExtension(source, ".html");
  const Calls before = testing::ListDir(dir_.path());
  const std::string text = ReadFile(source);
  EXPECT_EQ(convert(source), ConversionResult::kFailed);
  EXPECT_EQ(observer_.callsStartingWith("confirmOverwrite"), Calls{});
  EXPECT_EQ(observer_.callsStartingWith("showError"),
            (Calls{"showError Cannot create file \"" + target +
                   "\". It is the text being converted, which the document would replace; "
                   "nothing was changed"}));
  EXPECT_EQ(ReadFile(source), text);
  EXPECT_EQ(testing::ListDir(dir_.path()), before);
}

std::vector<OwnTextCase> OwnTextCases() {
  std::vector<OwnTextCase> cases = {
      {"AnHtmlText", [](testing::TempDir& d) { return d.write("page.html", "words"); }},
      {"ADocumentNamedThroughAnotherFolder",
       [](testing::TempDir& d) {
         std::filesystem::create_directory(d.file("sub"));
         d.write("page.html", "words");
         return d.file("sub/../page.html");
       }},
  };
#ifdef _WIN32
  // One file to Windows: its document's name differs in case alone.
  cases.push_back(
      {"ANameOfAnotherCase", [](testing::TempDir& d) { return d.write("Page.HTML", "words"); }});
#else
  cases.push_back({"ALinkToItsDocument", [](testing::TempDir& d) {
                     d.write("a.html", "words");
                     std::filesystem::create_symlink("a.html", d.file("a.txt"));
                     return d.file("a.txt");
                   }});
  cases.push_back({"AHardLinkOfItsDocument", [](testing::TempDir& d) {
                     d.write("a.html", "words");
                     std::filesystem::create_hard_link(d.file("a.html"), d.file("a.txt"));
                     return d.file("a.txt");
                   }});
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvertOwnTextTest, ::testing::ValuesIn(OwnTextCases()),
                         [](const auto& tc) { return tc.param.name; });

// The document takes the place of nothing that the user was not asked about, whatever appears
// while it is written.
TEST_F(ConvertFileTest, KeepsADocumentThatAppearedWhileItWasWritten) {
  const std::string source = dir_.write("r.txt", "new");
  const std::string target = dir_.file("r.html");
  observer_.onProgressMax = [&] { dir_.write("r.html", "written meanwhile"); };
  EXPECT_EQ(convert(source), ConversionResult::kFailed);
  EXPECT_EQ(observer_.callsStartingWith("confirmOverwrite"), Calls{});
  EXPECT_EQ(observer_.callsStartingWith("showError"),
            (Calls{"showError Cannot create file \"" + target +
                   "\". A file of that name appeared while the document was being written; it "
                   "was kept"}));
  EXPECT_EQ(ReadFile(target), "written meanwhile");
  EXPECT_EQ(testing::ListDir(dir_.path()), (Calls{"r.html", "r.txt"}));
}

// A yes replaces the file it was asked about, not another that took its name meanwhile.
TEST_F(ConvertFileTest, AYesReplacesOnlyTheFileItWasAbout) {
  const std::string source = dir_.write("r.txt", "new");
  const std::string target = dir_.write("r.html", "asked about");
  observer_.onProgressMax = [&] {
    const std::string other = dir_.write("other", "put in its place");
    std::filesystem::rename(other, target);
  };
  EXPECT_EQ(convert(source), ConversionResult::kFailed);
  EXPECT_EQ(observer_.callsStartingWith("showError"),
            (Calls{"showError Cannot create file \"" + target +
                   "\". It is not the file it was when replacing it was agreed to; it was kept"}));
  EXPECT_EQ(ReadFile(target), "put in its place");
  EXPECT_EQ(testing::ListDir(dir_.path()), (Calls{"r.html", "r.txt"}));
}

// A file asked about that is gone by the end leaves its name free: the document takes it.
TEST_F(ConvertFileTest, AYesAboutAFileRemovedMeanwhileWritesTheDocument) {
  const std::string source = dir_.write("r.txt", "new");
  const std::string target = dir_.write("r.html", "asked about");
  observer_.onProgressMax = [&] { std::filesystem::remove(target); };
  EXPECT_EQ(convert(source), ConversionResult::kFinished);
  EXPECT_EQ(ReadFile(target), Head("r") + "<p>new</p>\r\n" + kTail);
}

TEST_F(ConvertFileTest, MissingInputIsTheOpenError) {
  const std::string source = dir_.file("missing.txt");
  EXPECT_EQ(convert(source), ConversionResult::kFailed);
  // The system's own words for the cause.
#ifdef _WIN32
  const std::vector<std::string> errors = observer_.callsStartingWith("showError");
  // Fatal, because the next line reads the first element.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("showError Cannot open file \"" + source + "\". "));
#else
  EXPECT_EQ(observer_.callsStartingWith("showError"),
            Calls{"showError Cannot open file \"" + source + "\". No such file or directory"});
#endif
  // The closing calls are made after an error as well, so that the program does not stay busy.
  EXPECT_EQ(observer_.calls.back(), "setIdle");
  EXPECT_TRUE(observer_.callsStartingWith("setStatus Finished").empty());
  EXPECT_TRUE(testing::ListDir(dir_.path()).empty());
}

TEST_F(ConvertFileTest, DirectoryAsInputIsTheOpenError) {
  // POSIX systems let a directory be opened for reading and fail only when it is read; the user
  // still gets the message for a file that cannot be opened.
  std::filesystem::create_directory(dir_.path() / "folder.txt");
  const std::string source = dir_.file("folder.txt");
  EXPECT_EQ(convert(source), ConversionResult::kFailed);
  EXPECT_EQ(observer_.callsStartingWith("showError"),
            Calls{"showError Cannot open file \"" + source + "\". Is a directory"});
}

TEST_F(ConvertFileTest, TargetThatCannotBeCreatedLeavesNothingBehind) {
  const std::string source = dir_.write("d.txt", "text");
  // A folder already has the document's name, so the failure belongs to the target and the message
  // names d.html, not the input.
  std::filesystem::create_directory(dir_.path() / "d.html");
  EXPECT_EQ(convert(source), ConversionResult::kFailed);
  EXPECT_EQ(observer_.callsStartingWith("showError"),
            Calls{"showError Cannot create file \"" + dir_.file("d.html") + "\". Is a directory"});
  EXPECT_EQ(testing::ListDir(dir_.path()), (Calls{"d.html", "d.txt"}));
}

TEST_F(ConvertFileTest, ReadOnlyTargetIsNotReplaced) {
  const std::string source = dir_.write("ro.txt", "text");
  const std::string target = dir_.write("ro.html", "old");
  // On POSIX systems, replacing a file by a rename needs rights on the folder and not on the file
  // itself. A target without write permission is therefore refused only if the job looks at the
  // target's own mode.
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  EXPECT_EQ(convert(source), ConversionResult::kFailed);
  EXPECT_EQ(observer_.callsStartingWith("showError"),
            Calls{"showError Cannot create file \"" + target + "\". Permission denied"});
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(testing::ListDir(dir_.path()), (Calls{"ro.html", "ro.txt"}));
}

TEST_F(ConvertFileTest, StopRequestWritesNothing) {
  const std::string target = dir_.write("st.html", "old");
  // The text has three lines, so a stop after one poll comes before the job is done.
  observer_.stopAfterPolls = 1;
  EXPECT_EQ(convert(dir_.write("st.txt", "a\nb\nc\n")), ConversionResult::kStopped);
  // The old document survives a stop whole, and the folder listing below shows that no partial one
  // is left beside it.
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_TRUE(observer_.callsStartingWith("showError").empty());
  EXPECT_EQ(observer_.calls.back(), "setIdle");
  EXPECT_EQ(testing::ListDir(dir_.path()), (Calls{"st.html", "st.txt"}));
}

// An observer that says it never asks to stop is not polled.
TEST_F(ConvertFileTest, ObserverThatNeverStopsIsNotPolled) {
  // Zero would stop the job at its first poll, so a finished job shows that there was none.
  observer_.stopAfterPolls = 0;
  observer_.mayStop = false;
  EXPECT_EQ(convert(dir_.write("ns.txt", "a\nb\nc\n")), ConversionResult::kFinished);
  EXPECT_EQ(ReadFile(TargetFile), Head("ns") + "<p>a</p>\r\n<p>b</p>\r\n<p>c</p>\r\n" + kTail);
}

// A stop asked for while the lines are still being counted (the window closing during "Loading
// file...") ends the job within a read: nothing converted, nothing written.
TEST_F(ConvertFileTest, AStopWhileTheLinesAreCountedEndsTheJobThere) {
  const std::string target = dir_.write("count.html", "old");
  observer_.stopAfterPolls = 0;
  EXPECT_EQ(convert(dir_.write("count.txt", "a\nb\nc\n")), ConversionResult::kStopped);
  EXPECT_TRUE(observer_.callsStartingWith("setProgressMax").empty());
  EXPECT_TRUE(observer_.callsStartingWith("setStatus Converting").empty());
  EXPECT_TRUE(observer_.callsStartingWith("showError").empty());
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(testing::ListDir(dir_.path()), (Calls{"count.html", "count.txt"}));
}

// Converts `source` with the fixture's options through a buffer of `bufferSize` bytes; the
// document.
std::string ConvertThrough(const std::string& source, std::size_t bufferSize,
                           FixedJobOptions& options, RecordingObserver& observer) {
  // The request carries what ConvertFile would work out by itself: target, title and entity list.
  // The title is fixed, so documents from different runs can be compared whole.
  ConversionRequest request;
  request.source = source;
  request.target = source + ".html";
  request.title = "b";
  request.entityList = options.entityListPath;
  request.bufferSize = bufferSize;
  // Without the document of the run before there is no overwrite question, which would make the
  // lists of calls differ between runs.
  std::filesystem::remove(request.target);
  // Emphasis starts closed in each run and does not touch the global state.
  EmphasisState emphasis;
  observer.calls.clear();
  // EXPECT and not ASSERT, since a fatal check can only be used in a function that returns void.
  EXPECT_EQ(RunConversion(request, options, emphasis, observer), ConversionResult::kFinished);
  return ReadFile(request.target);
}

// A text that joins into one paragraph of megabytes has a single line to count: its bar moves by
// the bytes read instead, and so does the tray hint.
TEST_F(ConvertFileTest, OneLongParagraphMovesTheBarByBytesRead) {
  options_.join = true;
  options_.minLength = 5;
  std::string text;
  for (int i = 0; i < 200'000; ++i)
    text += "abcdefghij\r\n";
  const std::string source = dir_.write("para.txt", text);
  observer_.showTrayIcon();
  const std::string document = ConvertThrough(source, 64 << 10, options_, observer_);
  EXPECT_NE(document.find("<p>abcdefghij abcdefghij"), std::string::npos);
  EXPECT_EQ(observer_.callsStartingWith("setProgressMax"), Calls{"setProgressMax 1000"});
  const Calls positions = observer_.callsStartingWith("setProgressPosition ");
  ASSERT_GT(positions.size(), 10u);
  long last = -1;
  for (const std::string& call : positions) {
    const long position = std::stol(call.substr(std::string("setProgressPosition ").size()));
    EXPECT_GT(position, last) << call;
    EXPECT_LT(position, 1000) << call;
    last = position;
  }
  EXPECT_GT(last, 900);
  const Calls hints = observer_.callsStartingWith("setTrayHint ");
  EXPECT_GT(hints.size(), 10u);
  EXPECT_EQ(hints.back(), "setTrayHint 99%");
}

// The job through a buffer of a few bytes: every line is long and read in pieces, twice, and the
// document is the one a large buffer gives.
TEST_F(ConvertFileTest, ABufferOfAFewBytesGivesTheSameDocument) {
  options_.join = true;
  options_.minLength = 10;
  options_.entity = true;
  options_.entityListPath = dir_.write("list.ent", "\xe9\t&eacute;\r\n");
  const std::string text =
      "A first line of a paragraph\r\nthat goes on at www.example.org/a_b\r\n"
      "and ends here.\r\n\r\n_Caf\xe9_ x < y *and* \"more\"\r\nshort\rpi>3\n";
  const std::string source = dir_.write("b.txt", text);
  const std::string expected = ConvertThrough(source, std::size_t{1} << 20, options_, observer_);
  const std::vector<std::string> expectedCalls = observer_.calls;
  EXPECT_NE(expected.find("<a href=\"http://www.example.org/a_b\">"), std::string::npos);
  for (std::size_t size : {1, 3, 7, 16}) {
    EXPECT_EQ(ConvertThrough(source, size, options_, observer_), expected) << size;
    EXPECT_EQ(observer_.calls, expectedCalls) << size;
  }
  // Read once, where nobody watches the progress: the long lines are read again all the same.
  observer_.watched = false;
  for (std::size_t size : {1, 3, 7, 16, 1 << 20}) {
    EXPECT_EQ(ConvertThrough(source, size, options_, observer_), expected) << size;
  }
}

// A text of a few megabytes read through the usual buffer, several fills of it: the same document
// and the same calls as one reading of it whole. Its emphasis runs across lines, and so across
// fills now and then.
TEST_F(ConvertFileTest, ALargeTextInSeveralFillsGivesTheDocumentOfOneReading) {
  options_.join = true;
  options_.entity = true;
  options_.entityListPath = dir_.write("list.ent", "\xe9\t&eacute;\r\n");
  std::string text;
  for (int i = 0; text.size() < (std::size_t{3} << 20); ++i) {
    text += "Paragraph " + std::to_string(i) + " of a text long enough to be joined with the next";
    text += i % 7 == 0 ? " _caf\xe9\r\n" : i % 5 == 0 ? " *x < y*\r\n" : "\r\n";
    text += i % 3 == 0 ? "and it ends at www.example.org/p_" + std::to_string(i) + ".\r\n\r\n"
                       : "short.\n";
  }
  const std::string source = dir_.write("big.txt", text);
  const std::string whole = ConvertThrough(source, std::size_t{8} << 20, options_, observer_);
  const std::vector<std::string> wholeCalls = observer_.calls;
  EXPECT_EQ(ConvertThrough(source, std::size_t{1} << 20, options_, observer_), whole);
  EXPECT_EQ(observer_.calls, wholeCalls);
  // Read once, where nobody watches the progress.
  observer_.watched = false;
  EXPECT_EQ(ConvertThrough(source, std::size_t{1} << 20, options_, observer_), whole);
}

#ifndef _WIN32  // Windows lets nobody write to a file the job reads
// Writes other bytes over the first ones of `path`, keeping its size, and puts its modification
// time back as `touch -r` would.
void RewriteKeepingTimes(const std::string& path) {
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  std::fstream(path, std::ios::in | std::ios::out | std::ios::binary) << "REWRITTEN";
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The first page of a file mapped shared, and written to once, so that the page is dirty before
// a job opens the file.
class SharedMapping {
 public:
  ~SharedMapping() { unmap(); }
  void map(const std::string& path) {
    // The test maps a file in each round, so the mapping of the round before is given back first.
    unmap();
    const int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // Shared, so that a write through the mapping is a change to the file itself. The mapping
    // stays valid after its descriptor is closed.
    bytes_ = static_cast<char*>(::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    ::close(fd);
    ASSERT_NE(bytes_, MAP_FAILED);
    // Volatile, so that writing the byte it holds is not left out.
    static_cast<volatile char*>(bytes_)[0] = bytes_[0];
  }
  // Needs a successful map() before it and an index inside both the file and the first kSize
  // bytes.
  char& at(std::size_t i) { return bytes_[i]; }

 private:
  static constexpr std::size_t kSize = 4096;
  void unmap() {
    // A failed mmap gives MAP_FAILED, which is not null, so both values have to be kept from
    // munmap.
    if (bytes_ != nullptr && bytes_ != MAP_FAILED) ::munmap(bytes_, kSize);
    bytes_ = nullptr;
  }
  char* bytes_ = nullptr;
};

TEST_F(ConvertFileTest, AnInputThatChangesWhileReadGivesNoDocument) {
  SharedMapping mapping;
  struct Case {
    const char* name;
    std::string text;
    std::function<void(const std::string&)> change;
  };
  // A file of many pages, cut short well before its end.
  std::string pages;
  while (pages.size() < (std::size_t{64} << 10))
    pages += "a line of text\n";
  const Case cases[] = {
      {"grows", "one\ntwo\n",
       [](const std::string& path) { std::ofstream(path, std::ios::app) << "three\n"; }},
      {"is cut short", pages,
       [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 10), 0); }},
      {"is rewritten in place, its modification time put back", pages,
       [](const std::string& path) { RewriteKeepingTimes(path); }},
      // A write through a mapping whose page is written to already changes neither time: only
      // the bytes tell.
      {"is rewritten through a shared mapping written to before", pages,
       [&](const std::string&) { mapping.at(5) = 'X'; }},
  };
  // Read twice (progress shown), the input changes between counting the lines and converting
  // them; read once, after the job has converted a few lines, from bytes read before.
  for (const bool watched : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (watched ? ", read twice" : ", read once"));
      const std::string source = dir_.write("c.txt", c.text);
      mapping.map(source);
      const std::string target = dir_.write("c.html", "old");
      observer_.calls.clear();
      observer_.watched = watched;
      int polls = 0;
      observer_.onProgressMax = [&] {
        if (watched) c.change(source);
      };
      observer_.onPoll = [&] {
        if (!watched && ++polls == 2) c.change(source);
      };
      EXPECT_EQ(convert(source), ConversionResult::kFailed);
      EXPECT_EQ(observer_.callsStartingWith("showError"),
                Calls{"showError Cannot open file \"" + source +
                      "\". The file changed while it was being read"});
      EXPECT_EQ(ReadFile(target), "old");
      EXPECT_EQ(testing::ListDir(dir_.path()), (Calls{"c.html", "c.txt"}));
    }
  }
}

// A file whose size says more than it holds, as those of /sys do, is no file that changed.
TEST_F(ConvertFileTest, AFileShorterThanItsSizeSaysSo) {
  const std::string sysFile = "/sys/kernel/mm/transparent_hugepage/enabled";
  struct stat st {};
  if (::stat(sysFile.c_str(), &st) != 0 || st.st_size <= 0) GTEST_SKIP() << "no such /sys file";
  for (const bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "read twice" : "read once");
    observer_.calls.clear();
    observer_.watched = watched;
    ConversionRequest request;
    request.source = sysFile;
    request.target = dir_.file("enabled.html");
    EmphasisState emphasis;
    EXPECT_EQ(RunConversion(request, options_, emphasis, observer_), ConversionResult::kFailed);
    EXPECT_EQ(
        observer_.callsStartingWith("showError"),
        Calls{"showError Cannot open file \"" + sysFile + "\". The size of the file is not known"});
    EXPECT_EQ(testing::ListDir(dir_.path()), Calls{});
  }
}
#endif

// Options whose stylesheet is asked for once the document has been started.
class StylesheetOptions : public FixedJobOptions {
 public:
  // Has to be set before the job asks for the stylesheet: calling an empty std::function throws
  // std::bad_function_call, which is not the error under test.
  std::function<void()> onStylesheet;
  std::string stylesheetFile() override {
    onStylesheet();
    return FixedJobOptions::stylesheetFile();
  }
};

// Memory that runs out is the error of the file the job was working on: the input until the
// document is started, then the document.
TEST_F(ConvertFileTest, MemoryRunningOutNamesTheFile) {
  // Thrown from a callback, this reaches the job just as a failed allocation at that step would.
  const auto outOfMemory = [] { throw std::bad_alloc(); };
  StylesheetOptions options;
  // The stylesheet has to be switched on for its hook to take part in the job.
  options.includeCss = true;
  options.onStylesheet = [] {};
  // Replaces the fixture's own options for this test; convert() then works with the hooked ones.
  Options = &options;
  const std::string source = dir_.write("m.txt", "text\n");
  const std::string target = dir_.file("m.html");
  struct Case {
    const char* name;
    // Points at the hook that is to throw, so one loop can serve both the observer and the
    // options.
    std::function<void()>* when;
    std::string message;
  };
  const Case cases[] = {
      {"counting", &observer_.onProgressMax,
       "Cannot open file \"" + source + "\". Cannot allocate memory"},
      {"writing", &options.onStylesheet,
       "Cannot create file \"" + target + "\". Cannot allocate memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    observer_.calls.clear();
    // Both hooks are made harmless again first. Otherwise the throw of the counting case would
    // still be set in the second round and end the job before its document is started.
    observer_.onProgressMax = [] {};
    options.onStylesheet = [] {};
    *c.when = outOfMemory;
    EXPECT_EQ(convert(source), ConversionResult::kFailed);
    EXPECT_EQ(observer_.callsStartingWith("showError"), Calls{"showError " + c.message});
    // In the writing case the document had been started, so this shows that the unfinished file
    // was removed.
    EXPECT_EQ(testing::ListDir(dir_.path()), Calls{"m.txt"});
  }
}

// Each ".html" goes, wherever it stands: .html.htmlx.html loses three and leaves x. The match is
// case-sensitive, so a.HTML.html loses only the last one.
TEST(DocumentTitle, RemovesEveryHtmlExactly) {
  EXPECT_EQ(DocumentTitle("/d/x.html.html"), "x");
  EXPECT_EQ(DocumentTitle("/d/a.HTML.html"), "a.HTML");
  EXPECT_EQ(DocumentTitle("/d/.html.htmlx.html"), "x");
}

}  // namespace
}  // namespace quillpress
