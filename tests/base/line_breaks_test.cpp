#include "base/line_breaks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/every_reader.h"

namespace quillpress {
namespace {

using namespace std::string_literals;

// The step of a line's end, one named case a row: the break at `at` of `text`, read up to
// `filled` bytes (all of them when 0), with more bytes to come or not; and the lines of the whole
// text, which every way of the reader gives through every buffer size.
struct StepCase {
  const char* name;
  std::string text;
  std::size_t at;
  std::size_t filled;
  bool more;
  std::size_t length;  // breaks::kUnsettled when it is not known yet
  std::vector<std::string> lines;
};

const std::vector<StepCase>& StepCases() {
  static const std::vector<StepCase> cases = {
      {"CR LF", "a\r\nb", 1, 0, false, 2, {"a", "b"}},
      {"lone CR", "a\rb", 1, 0, false, 1, {"a", "b"}},
      {"lone LF", "a\nb", 1, 0, false, 1, {"a", "b"}},
      {"LF CR is two breaks", "a\n\rb", 1, 0, false, 1, {"a", "", "b"}},
      {"the CR of an LF CR", "a\n\rb", 2, 0, false, 1, {"a", "", "b"}},
      {"CR CR is two breaks", "a\r\rb", 1, 0, false, 1, {"a", "", "b"}},
      {"CR ending the bytes read, more to come",
       "a\r\nb",
       1,
       2,
       true,
       breaks::kUnsettled,
       {"a", "b"}},
      {"CR ending the bytes read, no more to come", "a\r", 1, 2, false, 1, {"a"}},
      {"CR LF at the end of the bytes read, more to come", "a\r\nb", 1, 3, true, 2, {"a", "b"}},
      {"LF ending the bytes read, more to come", "a\n\nb", 1, 2, true, 1, {"a", "", "b"}},
      {"CR at the source's end", "ab\r", 2, 0, false, 1, {"ab"}},
      {"a break at the very end adds no empty line", "ab\r\n", 2, 0, false, 2, {"ab"}},
      {"an empty line before the end", "ab\n\n", 3, 0, false, 1, {"ab", ""}},
      {"a break alone", "\n", 0, 0, false, 1, {""}},
      {"NUL is no break", "a\0\nb"s, 2, 0, false, 1, {"a\0"s, "b"}},
  };
  return cases;
}

TEST(LineEndStep, EachCaseEndsItsBreakWhereTheRuleSays) {
  for (const StepCase& c : StepCases()) {
    const std::size_t filled = c.filled == 0 ? c.text.size() : c.filled;
    EXPECT_EQ(breaks::Length(c.text.data(), c.at, filled, c.more), c.length) << c.name;
    if (c.at + 1 < filled) {
      EXPECT_EQ(breaks::Length(c.text.data(), c.at), c.length) << c.name << ", a byte follows";
    }
  }
}

TEST(LineEndStep, AnUnsettledCrIsSettledByTheByteReadAfterIt) {
  EXPECT_EQ(breaks::LengthAfterCr("\n"), 1u) << "an LF makes it a CR LF";
  EXPECT_EQ(breaks::LengthAfterCr("\r"), 0u) << "a CR is the next break";
  EXPECT_EQ(breaks::LengthAfterCr("x"), 0u) << "a byte of the next line";
}

TEST(LineEndStep, EveryReaderGivesTheLinesOfEachCase) {
  const testing::ReaderChoices choiceSets[] = {
      {},
      {.skipAtMost = 1, .refuseAbove = 0, .shortBelow = 0, .copyRoom = 0, .goOnMask = 0},
      {.skipAtMost = 64,
       .refuseAbove = 19,
       .shortBelow = 64,
       .copyRoom = 99,
       .goOnMask = 7,
       .plainBelow = 19,
       .busy = 0xFF},
  };
  for (const StepCase& c : StepCases()) {
    EXPECT_EQ(testing::SplitByteByByte(c.text), c.lines) << c.name;
    // Also after lines read before it, so that its break meets the end of the bytes read in the
    // middle of a reading as well as at its start, and after a line or two of the bytes read.
    for (const std::string lead : {"", "x\n", "xy\r\n\r", "x\nyz\n", "x\n\r\n\n"}) {
      for (const testing::ReaderChoices& choices : choiceSets) {
        EXPECT_EQ(testing::DisagreeingReader(lead + c.text, choices), "")
            << c.name << ", after " << ::testing::PrintToString(lead);
      }
    }
  }
}

// The line ends of a byte-by-byte walk with the step: the bytes of `text` that end no line of
// their own (the LF of a CR LF), one bit each; the byte before them is a CR when `crBefore`.
std::uint64_t SecondBytesByTheStep(std::string_view text, bool crBefore) {
  std::uint64_t second = 0;
  std::size_t at = 0;
  if (crBefore && breaks::LengthAfterCr(text.data()) != 0) {
    second |= 1;
    at = 1;
  }
  while (at < text.size()) {
    if (text[at] != '\r' && text[at] != '\n') {
      ++at;
      continue;
    }
    const std::size_t length = breaks::Length(text.data(), at, text.size(), false);
    if (length == 2) second |= std::uint64_t{1} << (at + 1);
    at += length;
  }
  return second;
}

// The form the loops over masks of 64 bits use agrees with the step on every arrangement of CR,
// LF and other bytes in eight, after a CR or not; and so does the count of lines of a block of
// breaks.
TEST(LineEndStep, TheMaskFormAgreesWithTheStepOnEveryArrangement) {
  const char bytes[] = {'a', '\r', '\n'};
  for (int arrangement = 0; arrangement < 3 * 3 * 3 * 3 * 3 * 3 * 3 * 3; ++arrangement) {
    std::string text;
    std::uint64_t cr = 0;
    std::uint64_t lf = 0;
    for (int k = 0, rest = arrangement; k < 8; ++k, rest /= 3) {
      text += bytes[rest % 3];
      cr |= std::uint64_t{text.back() == '\r'} << k;
      lf |= std::uint64_t{text.back() == '\n'} << k;
    }
    for (const bool crBefore : {false, true}) {
      ASSERT_EQ(breaks::LfsOfCrLfs(cr, lf, crBefore ? 1 : 0), SecondBytesByTheStep(text, crBefore))
          << ::testing::PrintToString(text) << (crBefore ? ", after a CR" : "");
    }
    if (lf == static_cast<std::uint64_t>(~cr & 0xFF)) {
      // Breaks only: eight of them repeated to a block of 64.
      std::string block;
      for (int r = 0; r < 8; ++r)
        block += text;
      std::uint64_t blockCr = 0;
      for (std::size_t k = 0; k < 64; ++k)
        blockCr |= std::uint64_t{block[k] == '\r'} << k;
      const std::uint64_t lines = 64 - CountBits(SecondBytesByTheStep(block, false));
      ASSERT_EQ(LinesOfBreaks(blockCr), lines) << ::testing::PrintToString(block);
    }
  }
}

}  // namespace
}  // namespace quillpress
