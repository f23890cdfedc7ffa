/*
 * Checks that a line list splits text at CR LF, lone CR and lone LF, writes it back with CR LF
 * throughout, loads files and survives a move. The splitting cases are a table run through one
 * parameterised test, each under its own name.
 */
#include "base/line_list.h"

#include <gtest/gtest.h>

#include <ostream>

#include "test_support.h"

namespace quillpress {
namespace {

using Lines = std::vector<std::string>;

struct SplitCase {
  const char* name;
  std::string bytes;
  Lines lines;
};

// A failing case reads as its name.
void PrintTo(const SplitCase& c, std::ostream* out) {
  *out << c.name;
}

class LineListSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(LineListSplit, SplitsAtEveryKindOfBreak) {
  EXPECT_EQ(LineList::FromText(GetParam().bytes).ToStrings(), GetParam().lines);
}

// Only CR followed by LF makes one break. In "a\r\r\nb" the first CR ends "a" and the CR LF ends
// an empty line, while "\n\r" is two breaks. A final break adds no empty line.
INSTANTIATE_TEST_SUITE_P(
    Breaks, LineListSplit,
    ::testing::Values(SplitCase{"Empty", "", {}}, SplitCase{"NoBreak", "abc", {"abc"}},
                      SplitCase{"FinalCrLfAddsNoLine", "a\r\nb\r\n", {"a", "b"}},
                      SplitCase{"LoneLf", "a\nb", {"a", "b"}},
                      SplitCase{"LoneCr", "a\rb\r", {"a", "b"}},
                      SplitCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
                      SplitCase{"CrCrLf", "a\r\r\nb", {"a", "", "b"}},
                      SplitCase{"OnlyBreaks", "\r\n\r\n\n", {"", "", ""}},
                      SplitCase{"NulAndHighBytesKept",
                                std::string("a\0b\xff\x80\r\nc", 8),
                                {std::string("a\0b\xff\x80", 5), "c"}},
                      SplitCase{"TrailingSpacesKept", "  \t\r\n", {"  \t"}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(LineList, SavesEveryLineWithCrLf) {
  // The last line gets its CR LF too, and a list without lines gives no bytes at all.
  EXPECT_EQ(LineList({"a", "", "b"}).ToText(), "a\r\n\r\nb\r\n");
  EXPECT_EQ(LineList().ToText(), "");
}

TEST(LineList, LoadsFileAndReportsMissingOne) {
  testing::TempDir dir;
  const std::string path = dir.write("in.txt", "one\r\ntwo\n");
  EXPECT_EQ(LineList::LoadFromFile(path).ToStrings(), (Lines{"one", "two"}));
  EXPECT_THROW(LineList::LoadFromFile(dir.file("missing.txt")), std::system_error);
  EXPECT_THROW(LineList::LoadFromFile(dir.path().string()), std::system_error);
}

TEST(LineList, MovingKeepsViewsValid) {
  // Moving a short std::string copies its characters into the new object, which would leave views
  // pointing into the old one.
  LineList list = LineList::FromText("x\ny");  // short: would live inside a std::string
  LineList moved = std::move(list);
  EXPECT_EQ(moved.ToStrings(), (Lines{"x", "y"}));
}

}  // namespace
}  // namespace quillpress
