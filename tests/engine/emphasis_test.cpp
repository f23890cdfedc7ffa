/*
 * Checks how "_" and "*" become italic and strong tags, each marker opening or closing its element
 * according to flags that outlive the call. Fixed cases set those flags, convert one line and
 * compare both the text and the flags left behind. Further tests carry the state over several
 * lines, compare random lines with a byte-by-byte model, and convert one very long line. The flags
 * are shared by all these tests, so each sets them before its first conversion and closes what it
 * left open.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

#include "engine/stages.h"

namespace quillpress {
namespace {

// The name also becomes the suffix of the generated test's name, so it must be unique and hold no
// spaces or punctuation.
struct EmphasisCase {
  const char* name;
  std::string line;
  bool italicBefore;
  bool boldBefore;
  std::string expected;
  bool italicAfter;
  bool boldAfter;
};

// A failing case reads as its name.
void PrintTo(const EmphasisCase& c, std::ostream* out) {
  *out << c.name;
}

class MarkEmphasisTest : public ::testing::TestWithParam<EmphasisCase> {};

TEST_P(MarkEmphasisTest, MarksAndCarriesState) {
  const EmphasisCase& c = GetParam();
  ItalicOpen = c.italicBefore;
  BoldOpen = c.boldBefore;
  // EXPECT rather than ASSERT: after a mismatch the test still reaches the resets below.
  EXPECT_EQ(MarkEmphasis(c.line), c.expected);
  EXPECT_EQ(ItalicOpen, c.italicAfter);
  EXPECT_EQ(BoldOpen, c.boldAfter);
  ItalicOpen = false;
  BoldOpen = false;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkEmphasisTest,
    ::testing::Values(
        EmphasisCase{"NoMarkers", "plain text", false, false, "plain text", false, false},
        EmphasisCase{"EmptyLineKeepsState", "", true, true, "", true, true},
        EmphasisCase{"UnderscoresAroundAWord", "an _odd_ word", false, false, "an <i>odd</i> word",
                     false, false},
        EmphasisCase{"IdentifierWithTwoUnderscores", "snake_case_name", false, false,
                     "snake<i>case</i>name", false, false},
        EmphasisCase{"AsterisksAroundAWord", "*bold*", false, false, "<strong>bold</strong>", false,
                     false},
        EmphasisCase{"TwoAsterisksGiveAnEmptyStrong", "a**b", false, false, "a<strong></strong>b",
                     false, false},
        EmphasisCase{"SingleUnderscoreLeavesItalicOpen", "a_b", false, false, "a<i>b", true, false},
        EmphasisCase{"OpenItalicClosesFirst", "x_y", true, false, "x</i>y", false, false},
        EmphasisCase{"OpenBoldClosesFirst", "*x*y", false, true, "</strong>x<strong>y", false,
                     true},
        EmphasisCase{"MarkersInsideNumbers", "3*4_5", false, false, "3<strong>4<i>5", true, true},
        EmphasisCase{"WwwLineUnchangedAndNoToggle", "www _a_ *b", true, false, "www _a_ *b", true,
                     false},
        EmphasisCase{"UpperCaseHttpLineUnchanged", "see HTTP _x", false, false, "see HTTP _x",
                     false, false},
        EmphasisCase{"EscapedMarkupIsNoTrigger", "&#060;_a_", false, false, "&#060;<i>a</i>", false,
                     false}),
    [](const ::testing::TestParamInfo<EmphasisCase>& p) { return std::string(p.param.name); });

TEST(MarkEmphasisState, RunsOnFromLineToLine) {
  ItalicOpen = false;
  BoldOpen = false;
  std::string out;
  MarkEmphasis("starts _here", out);
  out += '|';
  // The web word keeps this line as it is, so italic stays open across it and the "_" after "ends"
  // closes it.
  MarkEmphasis("www._keeps_ it", out);
  out += '|';
  MarkEmphasis("ends_ *open", out);
  EXPECT_EQ(out, "starts <i>here|www._keeps_ it|ends</i> <strong>open");
  EXPECT_FALSE(ItalicOpen);
  EXPECT_TRUE(BoldOpen);
  BoldOpen = false;
}

// Markers wherever they stand in lines of every length, against the rule applied one byte at a
// time, with the state carried from line to line.
TEST(MarkEmphasisRandom, TogglesAtEveryMarker) {
  ItalicOpen = false;
  BoldOpen = false;
  EmphasisState state;
  // No letters of "http" or "www" here: such a line would stay unmarked, and the model below has
  // no rule for that.
  const std::string alphabet = "ab_*  \xe9<";
  std::mt19937 random(5);
  for (int round = 0; round < 20000; ++round) {
    std::string line(random() % 40, ' ');
    for (char& c : line)
      c = alphabet[random() % alphabet.size()];
    std::string expected;
    for (const char c : line) {
      if (c == '_') {
        rules::Toggle(state, rules::Element::kItalic, expected);
      } else if (c == '*') {
        rules::Toggle(state, rules::Element::kBold, expected);
      } else {
        expected += c;
      }
    }
    // ASSERT stops at the first difference, since later rounds start from the state this one
    // leaves.
    ASSERT_EQ(MarkEmphasis(line), expected) << line;
    ASSERT_EQ(ItalicOpen, state.italicOpen);
    ASSERT_EQ(BoldOpen, state.boldOpen);
    ASSERT_EQ(BoldFirst, state.boldFirst);
  }
  ItalicOpen = false;
  BoldOpen = false;
}

TEST(MarkEmphasisLarge, LongLineOfUnderscores) {
  ItalicOpen = false;
  BoldOpen = false;
  const std::string line(10'000'000, '_');
  const std::string marked = MarkEmphasis(line);
  // Two underscores give "<i></i>", 3 + 4 = 7 bytes, so 10,000,000 give 35,000,000; the even count
  // leaves italic closed.
  ASSERT_EQ(marked.size(), line.size() / 2 * 7);
  EXPECT_EQ(marked.substr(0, 14), "<i></i><i></i>");
  EXPECT_FALSE(ItalicOpen);
}

}  // namespace
}  // namespace quillpress
