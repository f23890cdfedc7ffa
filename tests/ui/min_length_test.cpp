// The minimum line length field's rule: what may be typed, what a text counts as, the range.
#include <gtest/gtest.h>

#include "ui/min_length.h"

namespace quillpress {
namespace {

// Nine digits are the most that count: 999999999 is read as a number, 1234567890 becomes 1. The
// range is not applied here, so 5000 and -7 come through unchanged.
TEST(MinLengthTest, ATextCountsAsItsNumberOrAsTheMinimum) {
  const struct {
    const char* text;
    int value;
  } cases[] = {{"75", 75},
               {"007", 7},
               {" 42 ", 42},
               {"5000", 5000},
               {"-7", -7},
               {"", 1},
               {"-", 1},
               {"4x", 1},
               {"0x20", 1},
               {"+3", 1},
               {"999999999", 999999999},
               {"1234567890", 1}};
  for (const auto& [text, value] : cases)
    EXPECT_EQ(MinLengthFromText(text), value) << '"' << text << '"';
}

// A lone "-" has to pass, since a negative number starts with it. Spaces may not be typed,
// although MinLengthFromText() reads " 42 " as 42.
TEST(MinLengthTest, OnlyASignAndNineDigitsMayBeTyped) {
  const struct {
    const char* text;
    bool acceptable;
  } cases[] = {{"", true},    {"-", true},           {"123", true}, {"-123456789", true},
               {"4x", false}, {"1234567890", false}, {" 1", false}, {"1-", false}};
  for (const auto& [text, acceptable] : cases)
    EXPECT_EQ(AcceptableMinLengthText(text), acceptable) << '"' << text << '"';
}

// Both limits, 1 and 3000, belong to the range.
TEST(MinLengthTest, AValueOutsideTheRangeBecomesTheNearerLimit) {
  EXPECT_EQ(ClampMinLength(5000), 3000);
  EXPECT_EQ(ClampMinLength(3000), 3000);
  EXPECT_EQ(ClampMinLength(0), 1);
  EXPECT_EQ(ClampMinLength(-999999999), 1);
  EXPECT_EQ(ClampMinLength(50), 50);
}

}  // namespace
}  // namespace quillpress
