/*
 * Checks how a plain text line gets its one HTML link. A single table of lines and expected
 * results drives three parameterised suites: the whole line through MakeLink, the same line cut
 * into pieces for LinkFinder, and AppendLink started at the first web word. The piece suite
 * compares the finder with itself, so the expected HTML is held only by the other two. Separate
 * tests cover output appended to a filled string and lines of ten megabytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "engine/line_rules.h"
#include "engine/link.h"
#include "engine/stages.h"

namespace quillpress {
namespace {

struct LinkCase {
  // Becomes part of the test's name through CaseName, so GoogleTest needs it to be unique and made
  // of letters, digits and underscores only.
  const char* name;
  std::string line;
  std::string expected;
};

// A failing case reads as its name.
void PrintTo(const LinkCase& c, std::ostream* out) {
  *out << c.name;
}

// An address of `size` bytes: `start` and as many "x" as make it up.
std::string Address(std::string_view start, std::size_t size) {
  return std::string(start) + std::string(size - start.size(), 'x');
}

const LinkCase kCases[] = {
    LinkCase{"NoAddress", "plain text, no address", "plain text, no address"},
    LinkCase{"EmptyLine", "", ""},
    LinkCase{"BareWwwGetsSchemeInTarget", "see www.example.com now",
             "see <a href=\"http://www.example.com\">www.example.com</a> now"},
    LinkCase{"ParenthesisStopsTheAddress", "(http://a.example/x) more",
             "(<a href=\"http://a.example/x\">http://a.example/x</a>) more"},
    LinkCase{"SquareBracketStopsTheAddress", "[www.a.example]",
             "[<a href=\"http://www.a.example\">www.a.example</a>]"},
    LinkCase{"FinalFullStopStaysInside", "Visit http://a.example.",
             "Visit <a href=\"http://a.example.\">http://a.example.</a>"},
    LinkCase{"StopsAtMarkupCharacters", "at http://a.example/?q=<1>,\"\t'! next",
             "at <a href=\"http://a.example/?q=\">http://a.example/?q=</a><1>,\"\t'! next"},
    LinkCase{"TabsAndCommasDoNotStop", "at http://a.example/?q=1,\t'! next",
             "at <a href=\"http://a.example/?q=1,\t'!\">http://a.example/?q=1,\t'!</a> next"},
    LinkCase{
        "GplNoticeInAngleBrackets", "If not, see <http://www.gnu.org/licenses/>.",
        "If not, see <<a href=\"http://www.gnu.org/licenses/\">http://www.gnu.org/licenses/</a>>."},
    LinkCase{"QuoteEndsTheHref", "http://x\"onmouseover=\"y",
             "<a href=\"http://x\">http://x</a>\"onmouseover=\"y"},
    LinkCase{"MailAddressBesideALink", "Jane Doe <jane@example.org> http://example.org/",
             "Jane Doe <jane@example.org> <a href=\"http://example.org/\">http://example.org/</a>"},
    LinkCase{"MarkersBelongToTheAddress", "_http://a.example/_ *b*",
             "_<a href=\"http://a.example/_\">http://a.example/_</a> *b*"},
    LinkCase{"WwwAloneAtTheEnd", "see www.", "see <a href=\"http://www.\">www.</a>"},
    LinkCase{"HttpWinsOverEarlierWww", "www.a.example and http://b.example",
             "www.a.example and <a href=\"http://b.example\">http://b.example</a>"},
    LinkCase{"UpperCaseOnlyGivesNoLink", "WWW.EXAMPLE.COM", "WWW.EXAMPLE.COM"},
    LinkCase{"UpperCaseHttpCancelsWww", "www.a.example HTTP", "www.a.example HTTP"},
    LinkCase{"MixedCaseHttpAloneGivesNoLink", "Http://a.example", "Http://a.example"},
    LinkCase{"UpperCaseWwwBeforeLowerCaseWww", "WWW. www.a",
             "WWW. <a href=\"http://www.a\">www.a</a>"},
    LinkCase{"WwwWithoutFullStopIsNoAddress", "wwwexample", "wwwexample"},
    LinkCase{"HttpsIsItsOwnTarget", "go https://a.example/p",
             "go <a href=\"https://a.example/p\">https://a.example/p</a>"},
    LinkCase{"HttpsWithoutSlashesGetsPrefix", "go https:x",
             "go <a href=\"http://https:x\">https:x</a>"},
    LinkCase{"HttpInsideAWord", "xhttpy/z", "x<a href=\"http://httpy/z\">httpy/z</a>"},
    LinkCase{"BareHttpWord", "http ok", "<a href=\"http://http\">http</a> ok"},
    LinkCase{"WwwInsideAWord", "awww.x", "a<a href=\"http://www.x\">www.x</a>"},
    LinkCase{"SecondAddressStaysPlain", "http://a.example http://b.example",
             "<a href=\"http://a.example\">http://a.example</a> http://b.example"},
    LinkCase{"StopRightAtTheEnd", "http://a)", "<a href=\"http://a\">http://a</a>)"},
    LinkCase{"UpperCaseSchemeInsideAddressIsKept", "http:/x HTTP://Y",
             "<a href=\"http://http:/x\">http:/x</a> HTTP://Y"},
    LinkCase{"ExactHttpAfterUpperCaseOne", "HTTP://A http://b",
             "HTTP://A <a href=\"http://b\">http://b</a>"},
    // An address of up to 8,000 bytes makes a link; a longer one, whose start tag a document
    // could not hold, makes none.
    LinkCase{"LongestAddressLinks", "see " + Address("http://a.example/", 8000) + " end",
             "see <a href=\"" + Address("http://a.example/", 8000) + "\">" +
                 Address("http://a.example/", 8000) + "</a> end"},
    LinkCase{"LongerAddressIsText", "see " + Address("http://a.example/", 8001) + " end",
             "see " + Address("http://a.example/", 8001) + " end"},
    LinkCase{"LongestAddressToTheEndLinks", "at " + Address("www.a.example/", 8000),
             "at <a href=\"http://" + Address("www.a.example/", 8000) + "\">" +
                 Address("www.a.example/", 8000) + "</a>"},
    LinkCase{"LongerAddressToTheEndIsText", "at " + Address("www.a.example/", 8001),
             "at " + Address("www.a.example/", 8001)},
};

std::string CaseName(const ::testing::TestParamInfo<LinkCase>& p) {
  return p.param.name;
}

class MakeLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(MakeLinkTest, LinksAsExpected) {
  const LinkCase& c = GetParam();
  EXPECT_EQ(MakeLink(c.line), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MakeLinkTest, ::testing::ValuesIn(kCases), CaseName);

// A long line reaches the finder in pieces: cut anywhere, it finds the link of the whole line,
// with the address's place in the source.
class LinkFinderPiecesTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkFinderPiecesTest, EveryPieceSizeFindsTheWholeLinesLink) {
  const std::string& line = GetParam().line;
  // Where the line's first byte lies in the source. Each piece is fed with its own place, so a
  // piece starting at byte 3 is given 1003.
  constexpr std::uint64_t kSource = 1000;
  LinkFinder whole;
  whole.feed(line, kSource);
  // The finder's own answer for the uncut line is the reference.
  const LinkFinder::Link expected = whole.finish();
  for (std::size_t piece = 1; piece <= line.size(); ++piece) {
    LinkFinder finder;
    for (std::size_t at = 0; at < line.size(); at += piece)
      finder.feed(std::string_view(line).substr(at, piece), kSource + at);
    const LinkFinder::Link link = finder.finish();
    EXPECT_EQ(link.start, expected.start) << "pieces of " << piece;
    EXPECT_EQ(link.end, expected.end) << "pieces of " << piece;
    EXPECT_EQ(link.sourceOffset, expected.sourceOffset) << "pieces of " << piece;
    EXPECT_EQ(link.hasScheme, expected.hasScheme) << "pieces of " << piece;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkFinderPiecesTest, ::testing::ValuesIn(kCases), CaseName);

// The paragraph writer hands over where the line's first "http" or "www" (any case) starts, as
// its scan found it: from there, the same link as a search of the whole line.
class AppendLinkFromWordTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(AppendLinkFromWordTest, LinksAsTheWholeLineDoes) {
  const LinkCase& c = GetParam();
  // Lower-cased only to search in; AppendLink gets the original line. Folding byte by byte keeps
  // the length, so a position found here is valid there too.
  std::string folded = c.line;
  for (char& byte : folded)
    byte = static_cast<char>(std::tolower(static_cast<unsigned char>(byte)));
  const std::size_t wordsFrom = std::min({folded.find("http"), folded.find("www"), c.line.size()});
  OutputBuffer out;
  AppendLink(c.line, out, wordsFrom);
  EXPECT_EQ(out.str(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AppendLinkFromWordTest, ::testing::ValuesIn(kCases), CaseName);

// The overload with an output string must add to it, both when it makes a link and when it copies
// a line without one.
TEST(MakeLinkAppending, AppendsToWhatTheBufferHolds) {
  std::string out = "kept|";
  MakeLink("a www.b c", out);
  MakeLink("|no link", out);
  EXPECT_EQ(out, "kept|a <a href=\"http://www.b\">www.b</a> c|no link");
}

TEST(MakeLinkLarge, LongRepeatedAddressWordsMakeNoLink) {
  // Four bytes a word, with no space anywhere, so each line is one address running to its end.
  const std::size_t repeats = 2'500'000;  // 10 MB
  std::string http;
  std::string www;
  http.reserve(repeats * 4);
  www.reserve(repeats * 4);
  for (std::size_t i = 0; i < repeats; ++i) {
    http += "http";
    www += "www.";
  }
  // Far longer than the longest address: the line as it is, found without a search for every
  // word.
  EXPECT_EQ(MakeLink(http), http);
  EXPECT_EQ(MakeLink(www), www);
  // Cut at the longest address, the same words make one link.
  const std::string linked = http.substr(0, rules::kLongestAddress) + " " + http;
  EXPECT_EQ(MakeLink(linked), "<a href=\"http://" + http.substr(0, rules::kLongestAddress) + "\">" +
                                  http.substr(0, rules::kLongestAddress) + "</a> " + http);
}

}  // namespace
}  // namespace quillpress
