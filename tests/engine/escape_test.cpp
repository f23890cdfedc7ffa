#include <gtest/gtest.h>

#include <string>

#include "engine/entity_list.h"
#include "engine/stages.h"

namespace quillpress {
namespace {

struct EscapeCase {
  const char* name;
  std::string line;
  std::string expected;
};

class EscapeLineTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeLineTest, WithoutEntities) {
  const EscapeCase& c = GetParam();
  EXPECT_EQ(EscapeLine(c.line), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeLineTest,
    ::testing::Values(
        EscapeCase{"EmptyLine", "", ""},
        EscapeCase{"PlainTextUnchanged", "It's plain text.\t\xe9", "It's plain text.\t\xe9"},
        EscapeCase{"LessThanAndAmpersand", "a < b & c", "a &#060; b &#038; c"},
        EscapeCase{"AllFourMarkupCharacters", "<>&\"", "&#060;&#062;&#038;&#034;"},
        EscapeCase{"MarkupAtBothEnds", "\"quoted\"", "&#034;quoted&#034;"},
        EscapeCase{"WwwKeepsRawMarkup", "x < www", "x < www"},
        EscapeCase{"UpperCaseWwwKeepsRawMarkup", "WwW & <", "WwW & <"},
        EscapeCase{"HttpKeepsRawMarkup", "HTTP & \"x\"", "HTTP & \"x\""},
        EscapeCase{"ComparisonWithIKeepsRawMarkup", "pi>3 & x<4", "pi>3 & x<4"},
        EscapeCase{"UpperCaseIGreaterThan", "PI>3 <", "PI>3 <"},
        EscapeCase{"StrongClosingTag", "</STRONG> & <", "</STRONG> & <"},
        EscapeCase{"StrongWithoutGreaterThanIsNoTrigger", "strong & >", "strong &#038; &#062;"},
        EscapeCase{"ISpaceGreaterThanIsNoTrigger", "i > j", "i &#062; j"},
        EscapeCase{"SplitTriggerWordsAreNoTrigger", "ww w htt p <", "ww w htt p &#060;"}),
    [](const ::testing::TestParamInfo<EscapeCase>& p) { return std::string(p.param.name); });

struct EntityCase {
  const char* name;
  std::string list;
  std::string line;
  std::string expected;
};

class EscapeLineEntitiesTest : public ::testing::TestWithParam<EntityCase> {};

TEST_P(EscapeLineEntitiesTest, WithEntities) {
  const EntityCase& c = GetParam();
  const EntityList entities = EntityList::FromText(c.list);
  EXPECT_EQ(EscapeLine(c.line, &entities), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeLineEntitiesTest,
    ::testing::Values(EntityCase{"ListedByteReplaced", "\xe9\t&eacute;\r\n", "caf\xe9 & \xe9t\xe9",
                                 "caf&eacute; &#038; &eacute;t&eacute;"},
                      EntityCase{"EmptyReplacementRemovesTheByte", "x\t\r\n", "xaxbx", "ab"},
                      EntityCase{"EmptyListOnlyMarkupChanges", "", "a<\xe9>", "a&#060;\xe9&#062;"},
                      EntityCase{"TwoByteNameNeverMatches", "ab\tX\r\n", "ab ba", "ab ba"},
                      EntityCase{"AmpersandEntryHasNoEffect", "&\t&amp;\r\n<\tLT\r\n", "a & <",
                                 "a &#038; &#060;"},
                      EntityCase{"NamesCompareWithCase", "a\tA!\r\n", "aA", "A!A"},
                      EntityCase{"ReplacementCopiedAsWritten", "t\t<b>\tx\r\n", "at", "a<b>\tx"},
                      EntityCase{"NulByteCanBeListed", std::string("\0\tNUL\r\n", 6),
                                 std::string("a\0b", 3), "aNULb"},
                      EntityCase{"TriggerLineCopiedUnchanged", "\xe9\t&eacute;\r\n", "\xe9 < www",
                                 "\xe9 < www"}),
    [](const ::testing::TestParamInfo<EntityCase>& p) { return std::string(p.param.name); });

TEST(EscapeLineAppending, AppendsToWhatTheBufferHolds) {
  std::string out = "kept|";
  EscapeLine("<", nullptr, out);
  EscapeLine("|www <", nullptr, out);
  EXPECT_EQ(out, "kept|&#060;|www <");
}

TEST(EscapeLineLarge, LongLineOfLessThanSigns) {
  const std::string line(10'000'000, '<');
  const std::string escaped = EscapeLine(line);
  ASSERT_EQ(escaped.size(), line.size() * 6);
  EXPECT_EQ(escaped.substr(0, 12), "&#060;&#060;");
  EXPECT_EQ(escaped.substr(escaped.size() - 6), "&#060;");
}

}  // namespace
}  // namespace quillpress
