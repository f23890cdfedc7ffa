/*
 * Checks the text helpers on literal inputs: case-blind search and comparison, and removal of a
 * substring, which does respect case.
 */
#include "base/text.h"

#include <gtest/gtest.h>

namespace quillpress {
namespace {

TEST(FindNoCase, FoldsOnlyAsciiLetters) {
  struct Case {
    std::string_view text, pattern;
    std::size_t at;
  };
  constexpr auto npos = std::string_view::npos;
  // 0xC4 and 0xE4 differ by 0x20, as "A" and "a" do, yet must not match. In "hhhhttp" the match
  // starts at the last h, index 3.
  const Case cases[] = {
      {"see HTTP here", "http", 4},  {"wWw.x", "www", 0},       {"abc", "", 0},
      {"ab", "abc", npos},           {"hhhhttp", "http", 3},    {"no match", "www", npos},
      {"\xC4x", "\xE4x", npos},      {"pi>3", "I>", 1},         {"STRONG>", "strong>", 0},
      {"hTtP", "http", 0},           {"xhtt", "http", npos},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindNoCase(c.text, c.pattern), c.at) << c.text << " / " << c.pattern;
  }
}

TEST(FindNoCase, StaysLinearOnRepeatedFirstLetters) {
  // Each h matches the first letter, so rescanning the remaining text from each one would take
  // about 8 * 10^12 steps.
  const std::string text(4'000'000, 'h');
  EXPECT_EQ(FindNoCase(text, "http"), std::string_view::npos);
  EXPECT_FALSE(ContainsNoCase(text, "hx"));
}

TEST(Text, EqualsNoCaseAndRemoveAll) {
  EXPECT_TRUE(EqualsNoCase("Main", "mAIN"));
  EXPECT_FALSE(EqualsNoCase("Main", "Mains"));
  EXPECT_EQ(RemoveAll("x.html.html", ".html"), "x");
  // ".HTML" stays because its case differs from the pattern's.
  EXPECT_EQ(RemoveAll("a.HTML.html", ".html"), "a.HTML");
}

}  // namespace
}  // namespace quillpress
