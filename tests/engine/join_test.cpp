/*
 * Checks how JoinLines merges wrapped lines into paragraphs. A line of at least the minimum length
 * whose last byte is not a quote mark, an apostrophe or one of . ! ? opens a paragraph or keeps it
 * open; while one is open, the next line is appended after one space whatever its length, and
 * closes it if it is short or ends in one of those bytes. A table of small inputs covers the
 * rules, and further tests cover the layout of the rewritten list, random text against a plain
 * reference, the default minimum and a very large paragraph.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "base/line_list.h"
#include "engine/convert.h"
#include "engine/stages.h"

namespace quillpress {
namespace {

using Lines = std::vector<std::string>;

// The joined list is a temporary, so its lines are copied out as strings before it goes away at
// the end of the statement.
Lines Join(const Lines& input, int minLineLength) {
  return JoinLines(LineList(input), minLineLength).ToStrings();
}

struct JoinCase {
  const char* name;
  Lines input;
  // Counted in bytes. Zero and negative values are valid and make every line long, even an empty
  // one.
  int minLineLength;
  Lines expected;
};

// A failing case reads as its name.
void PrintTo(const JoinCase& c, std::ostream* out) {
  *out << c.name;
}

class JoinLinesTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinLinesTest, JoinsAsExpected) {
  const JoinCase& c = GetParam();
  EXPECT_EQ(Join(c.input, c.minLineLength), c.expected);
}

const std::string kTen = "abcdefghij";  // exactly 10 bytes: long under a minimum of 10

// MinimumOfZeroMakesEveryLineLong, step by step: "a" opens a paragraph, the empty line adds just
// its space and keeps it open, "b" adds " b", and "c." closes it, which gives "a  b c." with two
// spaces. "d" then opens a new paragraph that the end of the input closes. Under a minimum of 10
// the empty line is short instead, so it adds its space and closes the paragraph.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoinLinesTest,
    ::testing::Values(
        JoinCase{"EmptyInput", {}, 10, {}},
        JoinCase{"LongLineClosedByShortTerminatedLine", {kTen, "end."}, 10, {kTen + " end."}},
        JoinCase{"ShortUnterminatedLineClosesParagraph",
                 {kTen, "klmnopqrst", "uv", "next"},
                 10,
                 {kTen + " klmnopqrst uv", "next"}},
        JoinCase{"LongTerminatedLinesStandAlone",
                 {"abcdefghi.", "abcdefghi?", "abcdefghi!", "abcdefghi\"", "abcdefghi'"},
                 10,
                 {"abcdefghi.", "abcdefghi?", "abcdefghi!", "abcdefghi\"", "abcdefghi'"}},
        JoinCase{"OtherPunctuationDoesNotTerminate",
                 {"abcdefghi,", "abcdefghi;", "x"},
                 10,
                 {"abcdefghi, abcdefghi; x"}},
        JoinCase{"ShortLinesPassThrough", {"short", "", "also"}, 10, {"short", "", "also"}},
        JoinCase{"NineBytesIsShort", {"abcdefghi", "next"}, 10, {"abcdefghi", "next"}},
        JoinCase{"EmptyLineClosesParagraphAfterTheSpace",
                 {kTen, "", "after"},
                 10,
                 {kTen + " ", "after"}},
        JoinCase{"OpenParagraphAtTheEndIsEmitted",
                 {"first.", kTen, "klmnopqrst"},
                 10,
                 {"first.", kTen + " klmnopqrst"}},
        JoinCase{"OnlyTheLastByteCounts", {"abcdefgh. ", "x"}, 10, {"abcdefgh.  x"}},
        JoinCase{"NoTrimmingOnEitherSide", {"  abcdefgh  ", "  y.  "}, 10, {"  abcdefgh     y.  "}},
        JoinCase{"TerminatedLongLineClosesParagraph",
                 {kTen, "klmnopqrs.", "uv"},
                 10,
                 {kTen + " klmnopqrs.", "uv"}},
        JoinCase{"MinimumOfZeroMakesEveryLineLong", {"a", "", "b", "c.", "d"}, 0, {"a  b c.", "d"}},
        JoinCase{"NegativeMinimumMakesEveryLineLong", {"a", "b"}, -5, {"a b"}},
        JoinCase{"HugeMinimumJoinsNothing", {kTen, kTen}, 3000, {kTen, kTen}}),
    [](const ::testing::TestParamInfo<JoinCase>& p) { return std::string(p.param.name); });

// Lines loaded from a file are separated by one or two break bytes; the in-place rewrite must
// give the same paragraphs whatever the breaks are, and keep the list's layout (lines in order,
// at least one byte between neighbours) so that the result can be joined again.
TEST(JoinLinesInPlace, BreakStylesGiveTheSameParagraphs) {
  // All three texts hold the same five lines, the fourth of them empty. The empty line comes from
  // "\r\n\r\n", "\n\r" or "\r\r", so LF followed by CR has to count as two breaks, unlike CR
  // followed by LF.
  for (const char* text :
       {"abcdefghij\r\nklmnopqrst\r\nuv.\r\n\r\nlast\r\n", "abcdefghij\nklmnopqrst\ruv.\n\rlast",
        "abcdefghij\rklmnopqrst\r\nuv.\r\rlast\n"}) {
    SCOPED_TRACE(text);
    LineList joined = JoinLines(LineList::FromText(text), 10);
    EXPECT_EQ(joined.ToStrings(), (Lines{"abcdefghij klmnopqrst uv.", "", "last"}));
    for (std::size_t i = 1; i < joined.size(); ++i) {
      // The comparison is strict because equal pointers would mean two lines that touch, with no
      // byte between them.
      EXPECT_GT(joined[i].data(), joined[i - 1].data() + joined[i - 1].size());
    }
    // The result can be joined again: under a minimum of 0 the empty line opens a paragraph.
    EXPECT_EQ(JoinLines(std::move(joined), 0).ToStrings(),
              (Lines{"abcdefghij klmnopqrst uv.", " last"}));
  }
}

// Random documents against the rules applied one line at a time with fresh strings.
TEST(JoinLinesInPlace, MatchesTheRulesOnRandomText) {
  const auto reference = [](const Lines& input, int m) {
    Lines out;
    std::string pending;
    bool open = false;
    for (const std::string& line : input) {
      // The size is cast to a signed type so that a negative m compares as less than every length;
      // compared as unsigned, -1 would become a huge minimum. The test for an empty line comes
      // first because back() must not be called on an empty string.
      const bool continues =
          static_cast<long>(line.size()) >= m &&
          !(!line.empty() && std::string_view("\"'.!?").find(line.back()) != std::string::npos);
      // An open paragraph takes the line without looking at its length; the length and last byte
      // decide just whether the paragraph stays open.
      if (open) {
        pending += " " + line;
        if (!continues) {
          out.push_back(pending);
          open = false;
        }
      } else if (continues) {
        pending = line;
        open = true;
      } else {
        out.push_back(line);
      }
    }
    // A paragraph that no line has closed is still output.
    if (open) out.push_back(pending);
    return out;
  };
  // The fixed seed makes each run test the same documents, so a failure can be repeated.
  std::mt19937 random(20240601);
  const std::string alphabet = "ab .!?'\"\t";
  const char* const breaks[] = {"\n", "\r", "\r\n"};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int lineCount = static_cast<int>(random() % 12);
    for (int i = 0; i < lineCount; ++i) {
      const int length = static_cast<int>(random() % 14);
      for (int k = 0; k < length; ++k)
        text += alphabet[random() % alphabet.size()];
      text += breaks[random() % 3];
    }
    // Gives -1 to 10 against lines of 0 to 13 bytes, so a minimum below zero, a minimum of zero
    // and lines on both sides of the limit all come up.
    const int m = static_cast<int>(random() % 12) - 1;
    LineList input = LineList::FromText(text);
    // The reference works on the lines as the list has split them, since the text may hold fewer
    // than lineCount: a line ended by CR and then an empty one ended by LF make a single CR LF
    // break. It must also run before the input is moved away below.
    const Lines expected = reference(input.ToStrings(), m);
    ASSERT_EQ(JoinLines(std::move(input), m).ToStrings(), expected)
        << "text: " << text << " m: " << m;
  }
}

TEST(JoinLinesDefault, WithoutOptionsTheMinimumIs50) {
  // The default is checked for the state in which no options are set, so the test stops here if
  // the pointer is already set.
  ASSERT_EQ(Options, nullptr);
  const std::string fifty(50, 'x');
  const std::string fortyNine(49, 'x');
  EXPECT_EQ(JoinLines(LineList({fifty, "y"})).ToStrings(), (Lines{fifty + " y"}));
  EXPECT_EQ(JoinLines(LineList({fortyNine, "y"})).ToStrings(), (Lines{fortyNine, "y"}));
}

TEST(JoinLinesLarge, ManyWrappedLinesJoinInOnePass) {
  // 200 000 wrapped lines in one paragraph: the result is one line of all of them.
  const std::string wrapped(60, 'w');
  std::string text;
  for (int i = 0; i < 200000; ++i)
    text += wrapped + "\r\n";
  // Short and ended by a full stop, this line closes the one paragraph.
  text += "end.\r\n";
  LineList joined = JoinLines(LineList::FromText(text), 50);
  ASSERT_EQ(joined.size(), 1u);
  // Each wrapped line gives its 60 bytes and one joining space, and "end." adds 4: 200000 * 61 + 4
  // = 12200004.
  EXPECT_EQ(joined[0].size(), 200000u * 61 + 4);
  EXPECT_EQ(joined[0].substr(0, 62), wrapped + " w");
  EXPECT_EQ(joined[0].substr(joined[0].size() - 6), "w end.");
}

}  // namespace
}  // namespace quillpress
