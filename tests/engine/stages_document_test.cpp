// Whole documents through the conversion job: the order in which the stages run and how they
// meet (joining before linking, a linked line left unescaped, emphasis state across jobs, the
// entity list).
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/convert.h"
#include "engine/entity_list.h"
#include "engine/stages.h"
#include "recording_observer.h"
#include "test_support.h"

namespace quillpress {
namespace {

using quillpress::testing::ReadFile;
using quillpress::testing::RecordingObserver;
using quillpress::testing::TempDir;

class StagesDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ItalicOpen = false;
    BoldOpen = false;
    Options = &options_;
  }

  void TearDown() override {
    Options = nullptr;
    ItalicOpen = false;
    BoldOpen = false;
    BoldFirst = false;
  }

  // Converts `text` as the file `name` and returns the paragraphs of the document's body.
  std::string ConvertBody(std::string_view text, std::string_view name = "book.txt") {
    SourceFile = dir_.write(name, text);
    RecordingObserver observer;
    observer.recordProgress = false;
    EXPECT_EQ(ConvertFile(observer), ConversionResult::kFinished);
    EXPECT_EQ(observer.callsStartingWith("showError"), std::vector<std::string>{});
    const std::string document = ReadFile(TargetFile);
    const std::size_t start = document.find("<body>\r\n");
    const std::size_t end = document.rfind("</body>\r\n</html>\r\n");
    if (start == std::string::npos || end == std::string::npos || end < start + 8) {
      ADD_FAILURE() << "no body in " << document;
      return {};
    }
    return document.substr(start + 8, end - start - 8);
  }

  // A line and the paragraph it becomes (what stands between "<p>" and "</p>").
  struct LineCase {
    const char* name;
    std::string line;
    std::string paragraph;
  };
  // Converts each case's line as a text of its own, with every element closed before it.
  template <std::size_t N>
  void ExpectParagraphs(const LineCase (&cases)[N]) {
    for (const LineCase& c : cases) {
      SCOPED_TRACE(c.name);
      ItalicOpen = BoldOpen = BoldFirst = false;
      EXPECT_EQ(ConvertBody(c.line + "\r\n"), "<p>" + c.paragraph + "</p>\r\n");
    }
  }

  TempDir dir_;
  FixedJobOptions options_;
};

TEST_F(StagesDocumentTest, LinkedLineIsEscapedButNotMarked) {
  EXPECT_EQ(
      ConvertBody("see http://a.example/?a=1&b=<2> & _x_\r\n"
                  "go to www.b.example & \"_y_\"\r\n"
                  "x < y & \"z\" _i_\r\n"),
      // The address ends at "<"; its "&" is a reference in the href and the text alike.
      "<p>see <a href=\"http://a.example/?a=1&#038;b=\">http://a.example/?a=1&#038;b=</a>"
      "&#060;2&#062; &#038; _x_</p>\r\n"
      "<p>go to <a href=\"http://www.b.example\">www.b.example</a> &#038; &#034;_y_&#034;</p>\r\n"
      "<p>x &#060; y &#038; &#034;z&#034; <i>i</i></p>\r\n");
}

TEST_F(StagesDocumentTest, LineHoldingWwwIsEscapedAndKeepsItsUnderscores) {
  EXPECT_EQ(ConvertBody("the www <b> & _name_ *x*\r\n"
                        "WWW < _\r\n"
                        "<b> _after_\r\n"),
            "<p>the www &#060;b&#062; &#038; _name_ *x*</p>\r\n"
            "<p>WWW &#060; _</p>\r\n"
            "<p>&#060;b&#062; <i>after</i></p>\r\n");
}

TEST_F(StagesDocumentTest, TriggerWordsAnywhereInALine) {
  // The one pass over a line finds a trigger word (a web word, a hand-written tag) wherever it
  // stands (across the blocks it tests, at the line's ends), takes back what it wrote, and links
  // from the first web word on.
  const LineCase cases[] = {
      {"HttpAcrossTwoBlocks", "0123456789abcd http://x.example _y_ & <",
       "0123456789abcd <a href=\"http://x.example\">http://x.example</a> _y_ &#038; &#060;"},
      {"WwwEndingTheLine", "_a_ & <b> and then the address is www",
       "_a_ &#038; &#060;b&#062; and then the address is www"},
      {"HttpEndingTheLine", "_a_ & <b> and so on, a line that ends in http",
       "_a_ &#038; &#060;b&#062; and so on, a line that ends in <a href=\"http://http\">http</a>"},
      // The tag counts in a web line too; the paragraph closes what it left open.
      {"TagBeforeAnAddress", "_a_ is <I> & pi>3 and later www.c.example ok",
       "_a_ is <i> &#038; pi&#062;3 and later <a href=\"http://www.c.example\">www.c.example</a> "
       "ok</i>"},
      // A tag after the address, found while the rest of the line is escaped, with the bytes
      // before the web word kept or written again.
      {"TagAfterAnAddress", "see http://a.example then <i>x</I> _y_",
       "see <a href=\"http://a.example\">http://a.example</a> then <i>x</i> _y_"},
      {"MarkersBeforeAnAddressTagAfterIt", "_a_ & http://a.example <STRONG>b",
       "_a_ &#038; <a href=\"http://a.example\">http://a.example</a> <strong>b</strong>"},
      {"NoTagOnlyItsEnd", "_a_ & b and then STRONG> ends it *b*",
       "<i>a</i> &#038; b and then STRONG&#062; ends it <strong>b</strong>"},
      {"NearMisses", "htp ww w attp <i > strong > _a_ & \"q\"",
       "htp ww w attp &#060;i &#062; strong &#062; <i>a</i> &#038; &#034;q&#034;"},
      {"HttpInAnotherCaseOnly", "see HTTP://x.example and www.y.example _z_",
       "see HTTP://x.example and www.y.example _z_"},
      {"HttpAfterWww", "a www.q.example then http://r.example",
       "a www.q.example then <a href=\"http://r.example\">http://r.example</a>"},
      // An address too long for a start tag makes no link; the line is still a web line.
      {"AddressTooLongForALink", "see http://a.example/" + std::string(65'511, 'x') + " end _y_ &",
       "see http://a.example/" + std::string(65'511, 'x') + " end _y_ &#038;"},
  };
  ExpectParagraphs(cases);
}

TEST_F(StagesDocumentTest, AnAddressIsEscapedWhateverBlockItsChangesStandIn) {
  // The search for an address's end tells whether the address needs escaping: a byte to change
  // before its end or after it in the block the end stands in, in a block before that one, in
  // the bytes after the last whole block.
  const LineCase cases[] = {
      {"BeforeItsEndInOneBlock", "http://a&b x0123456789abcdef",
       "<a href=\"http://a&#038;b\">http://a&#038;b</a> x0123456789abcdef"},
      {"AfterItsEndInOneBlock", "http://ab x&y0123456789abcdef",
       "<a href=\"http://ab\">http://ab</a> x&#038;y0123456789abcdef"},
      {"InABlockBeforeTheOneItEndsIn", "http://a.example/0123456789abcdef&r/0123456789abcdef x",
       "<a href=\"http://a.example/0123456789abcdef&#038;r/0123456789abcdef\">"
       "http://a.example/0123456789abcdef&#038;r/0123456789abcdef</a> x"},
      {"InTheLastBytes", "http://a.example/0123456789/\x93q\x94",
       "<a href=\"http://a.example/0123456789/&#8220;q&#8221;\">"
       "http://a.example/0123456789/&#8220;q&#8221;</a>"},
      {"ControlByte",
       "http://ab\x01"
       "c d",
       "<a href=\"http://ab&#65533;c\">http://ab&#65533;c</a> d"},
  };
  ExpectParagraphs(cases);
}

TEST_F(StagesDocumentTest, ElementsNestInEveryParagraph) {
  // Each case is a text of its own, converted with every element closed before it; `markers`:
  // the emphasis option.
  struct Case {
    const char* name;
    std::string text;
    std::string body;
    bool markers = true;
  };
  const Case cases[] = {
      {"OuterClosedFirst", "_a *b_ c*",
       "<p><i>a <strong>b</strong></i><strong> c</strong></p>\r\n"},
      {"StrongOuterClosedFirst", "*a _b* c_", "<p><strong>a <i>b</i></strong><i> c</i></p>\r\n"},
      {"AcrossParagraphs", "_a *b\r\n\r\nc_ d*",
       "<p><i>a <strong>b</strong></i></p>\r\n"
       "<p><i><strong>c</strong></i><strong> d</strong></p>\r\n"},
      {"HandWrittenTags", "<I>a</i> <STRONG>b</Strong>", "<p><i>a</i> <strong>b</strong></p>\r\n"},
      {"TagOpeningAnOpenElement", "<i>a <i>b</i>", "<p><i>a &#060;i&#062;b</i></p>\r\n"},
      {"TagClosingWhatIsNotOpen", "a</strong> _b_", "<p>a&#060;/strong&#062; <i>b</i></p>\r\n"},
      {"TagsWithTheOptionOff", "<i>a_b</i> *c*", "<p><i>a_b</i> *c*</p>\r\n", false},
      {"TagsInAWebLine", "<strong>see</strong> www.a.example _x_",
       "<p><strong>see</strong> <a href=\"http://www.a.example\">www.a.example</a> _x_</p>\r\n"},
      {"GplNotice", "If not, see <http://www.gnu.org/licenses/>.",
       "<p>If not, see &#060;<a "
       "href=\"http://www.gnu.org/licenses/\">http://www.gnu.org/licenses/</a>"
       "&#062;.</p>\r\n"},
      {"MailBesideALink", "Jane Doe <jane@example.org> http://example.org/",
       "<p>Jane Doe &#060;jane@example.org&#062; <a href=\"http://example.org/\">"
       "http://example.org/</a></p>\r\n"},
      {"QuoteInAnAddress", "http://x\"onmouseover=\"alert(1)",
       "<p><a href=\"http://x\">http://x</a>&#034;onmouseover=&#034;alert(1)</p>\r\n"},
      {"Windows1252Punctuation", "\x93quoted\x94 \x96 \x80\x99 \x81",
       "<p>&#8220;quoted&#8221; &#8211; &#8364;&#8482; &#65533;</p>\r\n"},
      {"ControlCharacters", "a\x01\x08\tb\x0b\x1b\x7f",
       "<p>a&#65533;&#65533;\tb&#65533;&#65533;&#65533;</p>\r\n"},
      {"Windows1252InAnAddress", "http://a.example/\x93x\x94 \x93 \x81",
       "<p><a href=\"http://a.example/&#8220;x&#8221;\">http://a.example/&#8220;x&#8221;</a> "
       "&#8220; &#65533;</p>\r\n"},
      // The markers of a web line stay, also those that end its address or stand around it.
      {"MarkersAroundAnAddress", "_http://a.example/_ *www.b.example* _c_",
       "<p>_<a href=\"http://a.example/_\">http://a.example/_</a> *www.b.example* _c_</p>\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ItalicOpen = BoldOpen = BoldFirst = false;
    options_.emphasize = c.markers;
    EXPECT_EQ(ConvertBody(c.text + "\r\n"), c.body);
    EXPECT_FALSE(ItalicOpen || BoldOpen);
  }
}

TEST_F(StagesDocumentTest, NestingRunsIntoTheNextJob) {
  // Strong opened first, then italic: both open at the end of the first job, in that order.
  EXPECT_EQ(ConvertBody("*a _b\r\n", "first.txt"), "<p><strong>a <i>b</i></strong></p>\r\n");
  EXPECT_TRUE(BoldOpen && ItalicOpen && BoldFirst);
  EXPECT_EQ(ConvertBody("c* d_\r\n", "second.txt"),
            "<p><strong><i>c</i></strong><i> d</i></p>\r\n");
  EXPECT_FALSE(BoldOpen || ItalicOpen || BoldFirst);
}

TEST_F(StagesDocumentTest, TitleIsEscapedAsText) {
  struct Case {
    std::string name;
    std::string title;
  };
  const Case cases[] = {
      {"a&b.html.txt", "a&#038;b"},
#ifndef _WIN32
      // Windows file names hold no "<" or ">".
      {"a<b>&\x93.html.txt", "a&#060;b&#062;&#038;&#8220;"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConvertBody("x\r\n", c.name);
    EXPECT_NE(ReadFile(TargetFile).find("<title>" + c.title + "</title>"), std::string::npos);
  }
}

TEST_F(StagesDocumentTest, AnEntityListOverOneMebibyteStopsTheJob) {
  options_.entity = true;
  options_.entityListPath =
      dir_.write("quillpress.ent", std::string(EntityList::kMostBytes + 1, ' '));
  SourceFile = dir_.write("text.txt", "x\r\n");
  RecordingObserver observer;
  EXPECT_EQ(ConvertFile(observer), ConversionResult::kFailed);
  EXPECT_EQ(observer.callsStartingWith("showError"),
            std::vector<std::string>{"showError Cannot open file \"" + options_.entityListPath +
                                     "\". File too large"});
  EXPECT_FALSE(std::filesystem::exists(dir_.file("text.html")));
}

TEST_F(StagesDocumentTest, WebWordsAreJudgedOnTheEscapedLine) {
  // Entities that spell a web word, or take one apart; the link's address gets none of them.
  options_.entity = true;
  options_.entityListPath = dir_.write("quillpress.ent", "x\twww\r\np\tq\r\n");
  struct Case {
    const char* name;
    std::string line;
    std::string paragraph;
    bool links = true;
  };
  const Case cases[] = {
      {"EntitySpellsWww", "x _a_ *b*", "www _a_ *b*"},
      {"EntityTakesHttpApart", "http _a_ p", "httq <i>a</i> q", false},
      {"AddressKeepsItsWebWord", "http://p.example _a_ p",
       "<a href=\"http://p.example\">http://p.example</a> _a_ q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ItalicOpen = BoldOpen = BoldFirst = false;
    options_.link = c.links;
    EXPECT_EQ(ConvertBody(c.line + "\r\n"), "<p>" + c.paragraph + "</p>\r\n");
  }
}

TEST_F(StagesDocumentTest, EscapedReferencesAreNotTakenForMarkup) {
  // The escaper's output never holds a trigger word of its own: "pi > 3" stays escaped.
  EXPECT_EQ(ConvertBody("pi > 3 & _x_\r\npi>3 & _x_\r\n"),
            "<p>pi &#062; 3 &#038; <i>x</i></p>\r\n"
            "<p>pi&#062;3 &#038; <i>x</i></p>\r\n");
}

TEST_F(StagesDocumentTest, EmphasisStateRunsIntoTheNextJob) {
  EXPECT_EQ(ConvertBody("starts *bold\r\n\r\nstill bold\r\n", "first.txt"),
            "<p>starts <strong>bold</strong></p>\r\n<p><strong>still bold</strong></p>\r\n");
  EXPECT_TRUE(BoldOpen);
  EXPECT_EQ(ConvertBody("ends* here _and\r\n", "second.txt"),
            "<p><strong>ends</strong> here <i>and</i></p>\r\n");
  EXPECT_FALSE(BoldOpen);
  EXPECT_TRUE(ItalicOpen);
}

TEST_F(StagesDocumentTest, ParagraphsAreJoinedBeforeLinking) {
  options_.join = true;
  options_.minLength = 20;
  EXPECT_EQ(ConvertBody("Read the notes at www.a.example\r\n"
                        "today. Then x < y.\r\n"
                        "A paragraph without an address\r\n"
                        "has x < y and _it_\r\n"),
            // The joined line holds "www": its underscores stay, its "<" is escaped.
            "<p>Read the notes at <a href=\"http://www.a.example\">www.a.example</a> today. Then x "
            "&#060; y.</p>\r\n"
            "<p>A paragraph without an address has x &#060; y and <i>it</i></p>\r\n");
}

TEST_F(StagesDocumentTest, EntityListOfTheRequest) {
  options_.entity = true;
  const std::string twin = dir_.file("quillpress.ent");
  options_.entityListPath = twin;
  const std::string text = "caf\xe9 & \xe9t\xe9 _x_\r\nwww \xe9 <\r\n";

  // Missing list: the job runs without entities and shows nothing.
  EXPECT_EQ(ConvertBody(text),
            "<p>caf\xe9 &#038; \xe9t\xe9 <i>x</i></p>\r\n<p>www \xe9 &#060;</p>\r\n");

  { std::ofstream(twin, std::ios::binary) << "\xe9\t&eacute;\r\n&\tAMP\r\nx\tX\r\n"; }
  struct Remove {
    std::string path;
    ~Remove() { std::filesystem::remove(path); }
  } remove{twin};
  EXPECT_EQ(ConvertBody(text),
            "<p>caf&eacute; &#038; &eacute;t&eacute; <i>X</i></p>\r\n"
            "<p>www &eacute; &#060;</p>\r\n");

  // Entities off again: the list is not used.
  options_.entity = false;
  EXPECT_EQ(ConvertBody(text),
            "<p>caf\xe9 &#038; \xe9t\xe9 <i>x</i></p>\r\n<p>www \xe9 &#060;</p>\r\n");
}

}  // namespace
}  // namespace quillpress
