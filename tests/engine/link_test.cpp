#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/stages.h"

namespace quillpress {
namespace {

struct LinkCase {
  const char* name;
  std::string line;
  std::string expected;
};

// A failing case reads as its name.
void PrintTo(const LinkCase& c, std::ostream* out) {
  *out << c.name;
}

class MakeLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(MakeLinkTest, LinksAsExpected) {
  const LinkCase& c = GetParam();
  EXPECT_EQ(MakeLink(c.line), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MakeLinkTest,
    ::testing::Values(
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
        LinkCase{"OnlySpaceAndClosersStop", "at http://a.example/?q=<1>,\"\t'! next",
                 "at <a href=\"http://a.example/?q=<1>,\"\t'!\">http://a.example/?q=<1>,\"\t'!</a> "
                 "next"},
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
                 "<a href=\"http://http:/x\">http:/x</a> HTTP://Y"}),
    [](const ::testing::TestParamInfo<LinkCase>& p) { return std::string(p.param.name); });

TEST(MakeLinkAppending, AppendsToWhatTheBufferHolds) {
  std::string out = "kept|";
  MakeLink("a www.b c", out);
  MakeLink("|no link", out);
  EXPECT_EQ(out, "kept|a <a href=\"http://www.b\">www.b</a> c|no link");
}

TEST(MakeLinkLarge, LongRepeatedAddressWordsLinkOnce) {
  const std::size_t repeats = 2'500'000;  // 10 MB
  std::string http;
  std::string www;
  http.reserve(repeats * 4);
  www.reserve(repeats * 4);
  for (std::size_t i = 0; i < repeats; ++i) {
    http += "http";
    www += "www.";
  }
  EXPECT_EQ(MakeLink(http), "<a href=\"http://" + http + "\">" + http + "</a>");
  EXPECT_EQ(MakeLink(www), "<a href=\"http://" + www + "\">" + www + "</a>");
}

}  // namespace
}  // namespace quillpress
