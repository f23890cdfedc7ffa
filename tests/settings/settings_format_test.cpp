// How values, names and edits of the settings file read and write.
#include <climits>
#include <optional>
#include <ostream>
#include <string>

#include "settings/keys.h"
#include "settings/settings_store.h"
#include "test_support.h"

namespace quillpress {
namespace {

using testing::ReadFile;
using testing::TempDir;

// One row is read both as an integer and as a boolean, so `expected` serves both: with 2 the
// boolean is true, with 0 false, and with nullopt both reads fall back to the default they were
// given.
struct NumberCase {
  const char* value;            // the text after "V=" in the file
  std::optional<int> expected;  // nullopt: the default
};

// A failing case reads as the value it stores.
void PrintTo(const NumberCase& c, std::ostream* out) {
  *out << '"' << c.value << '"';
}

class NumberValueTest : public ::testing::TestWithParam<NumberCase> {};

// Each read runs with two different defaults, which tells a parsed value from a fallback. "+7"
// with default 7 would pass even if it were unreadable; with default -7 it must still give 7, so
// only real parsing passes.
TEST_P(NumberValueTest, ReadsAsIntegerAndBoolean) {
  const NumberCase& c = GetParam();
  TempDir dir;
  SettingsStore store(dir.write("s.ini", std::string("[Main]\r\nV=") + c.value + "\r\n"));

  EXPECT_EQ(store.ReadInteger("Main", "V", 7), c.expected.value_or(7));
  EXPECT_EQ(store.ReadInteger("Main", "V", -7), c.expected.value_or(-7));
  // Any nonzero number counts as true, "-5" and "2" included. Text that is no number gives the
  // default, so "true" read with default false stays false.
  EXPECT_EQ(store.ReadBool("Main", "V", false), c.expected ? *c.expected != 0 : false);
  EXPECT_EQ(store.ReadBool("Main", "V", true), c.expected ? *c.expected != 0 : true);
}

// The rows sit on both sides of each limit: "0x7FFFFFFF" is INT_MAX, while "0x80000000", one more,
// must give the default and not wrap to a negative number. "$" marks hexadecimal as "0x" does, so
// "$20" is 2 * 16 = 32, and a sign goes before the prefix. Blanks are trimmed outside the quotes
// only, which is why a quoted " 42 " is unreadable.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberValueTest,
    ::testing::Values(
        NumberCase{"32", 32}, NumberCase{"0", 0}, NumberCase{"1", 1}, NumberCase{"2", 2},
        NumberCase{"-5", -5}, NumberCase{"+7", 7}, NumberCase{"0x20", 32}, NumberCase{"0X20", 32},
        NumberCase{"$20", 32}, NumberCase{"$fF", 255}, NumberCase{"-$10", -16},
        NumberCase{"0x0", 0}, NumberCase{"007", 7}, NumberCase{"   42   ", 42},
        NumberCase{"\t15\t", 15}, NumberCase{"\"42\"", 42}, NumberCase{"'0x20'", 32},
        NumberCase{"2147483647", INT_MAX}, NumberCase{"-2147483648", INT_MIN},
        NumberCase{"0x7FFFFFFF", INT_MAX},
        // Unreadable: the default.
        NumberCase{"", std::nullopt}, NumberCase{"   ", std::nullopt},
        NumberCase{"yes", std::nullopt}, NumberCase{"true", std::nullopt},
        NumberCase{"\"42'", std::nullopt}, NumberCase{"\" 42 \"", std::nullopt},
        NumberCase{"2147483648", std::nullopt}, NumberCase{"-2147483649", std::nullopt},
        NumberCase{"0x80000000", std::nullopt}, NumberCase{"99999999999999999999", std::nullopt},
        NumberCase{"0x", std::nullopt}, NumberCase{"$", std::nullopt},
        NumberCase{"-", std::nullopt}, NumberCase{"12abc", std::nullopt},
        NumberCase{"1 2", std::nullopt}, NumberCase{"0x1G", std::nullopt},
        NumberCase{"1.5", std::nullopt}, NumberCase{"--1", std::nullopt}));

// The default "-" matches none of the stored values, so a key that was not found cannot pass for
// one that was read.
TEST(SettingsFormat, StringValuesAreTrimmedAndLoseOnePairOfQuotes) {
  TempDir dir;
  SettingsStore store(dir.write("s.ini",
                                "[Main]\r\n"
                                "Plain =  C:\\css\\my style.css  \r\n"
                                "Double=\"  padded  \"\r\n"
                                "Single='x'\r\n"
                                "Nested=\"'x'\"\r\n"
                                "Unmatched=\"x'\r\n"
                                "Lone=\"\r\n"
                                "Empty=\r\n"
                                "Inner=a=b\r\n"));
  EXPECT_EQ(store.ReadString("Main", "Plain", "-"), "C:\\css\\my style.css");
  // The blanks inside the quotes survive because trimming comes before the quotes are removed and
  // is not repeated afterwards.
  EXPECT_EQ(store.ReadString("Main", "Double", "-"), "  padded  ");
  EXPECT_EQ(store.ReadString("Main", "Single", "-"), "x");
  EXPECT_EQ(store.ReadString("Main", "Nested", "-"), "'x'");
  EXPECT_EQ(store.ReadString("Main", "Unmatched", "-"), "\"x'");
  // A lone quote is both the first and the last character, yet it is no pair; it stays.
  EXPECT_EQ(store.ReadString("Main", "Lone", "-"), "\"");
  // A key with nothing after "=" is present, so the string is empty and not the default. The
  // number reads differ: there an empty value gives the default.
  EXPECT_EQ(store.ReadString("Main", "Empty", "-"), "");
  // The first "=" ends the name; later ones belong to the value.
  EXPECT_EQ(store.ReadString("Main", "Inner", "-"), "a=b");
  EXPECT_EQ(store.ReadString("Main", "Missing", "-"), "-");
}

TEST(SettingsFormat, NamesCompareWithoutCaseAndFirstMatchWins) {
  TempDir dir;
  SettingsStore store(dir.write("s.ini",
                                "URL=0\r\n"  // above every section: belongs to none
                                "[Other]\r\n"
                                "Entities=1\r\n"
                                "  [ mAiN ]  \r\n"
                                "; BoldItalic=0\r\n"
                                "BoldItalic\r\n"
                                "  minlinelength  =  80  \r\n"
                                "MINLINELENGTH=90\r\n"
                                "[main]\r\n"
                                "JoinParagraphs=1\r\n"));
  // Both spellings of the key are in the section, and the earlier line with 80 wins over 90.
  EXPECT_EQ(store.ReadInteger("Main", "MinLineLength", 50), 80);
  EXPECT_EQ(store.ReadInteger("MAIN", "minLineLength", 50), 80);
  EXPECT_TRUE(store.ReadBool("Main", "URL", true));
  // Entities=1 stands under [Other], before [ mAiN ] opens, so Main does not see it.
  EXPECT_FALSE(store.ReadBool("Main", "Entities", false));
  // Neither the commented-out line nor the line without "=" sets the key. Had the comment been
  // read, its 0 would give false.
  EXPECT_TRUE(store.ReadBool("Main", "BoldItalic", true));
  // Only the first section of a name counts.
  EXPECT_FALSE(store.ReadBool("Main", "JoinParagraphs", false));
  EXPECT_TRUE(store.ReadBool("other", "entities", false));
}

TEST(SettingsFormat, LineBreaksOfEveryKindSplitLines) {
  TempDir dir;
  // The last line has no break at all and must still be read.
  SettingsStore store(dir.write("s.ini", "[Main]\rA=1\nB=2\r\nC=3\n\rD=4"));
  EXPECT_EQ(store.ReadInteger("Main", "A", 0), 1);
  EXPECT_EQ(store.ReadInteger("Main", "B", 0), 2);
  EXPECT_EQ(store.ReadInteger("Main", "C", 0), 3);
  EXPECT_EQ(store.ReadInteger("Main", "D", 0), 4);
}

TEST(SettingsFormat, LongStringsAreCutTo2047Bytes) {
  TempDir dir;
  const std::string exact(2047, 'e');
  std::string longer(5000, 'l');
  // Index 2046 is the last byte that is kept. The mark there shows that the cut keeps the start of
  // the value; with equal letters throughout, any 2047 bytes of it would look the same.
  longer[2046] = 'x';
  SettingsStore store(dir.write("s.ini", "[Main]\r\nExact=" + exact + "\r\nLonger=" + longer));
  EXPECT_EQ(store.ReadString("Main", "Exact", ""), exact);
  EXPECT_EQ(store.ReadString("Main", "Longer", ""), longer.substr(0, 2047));

  // The file keeps a long value whole; only the read is cut.
  store.WriteString("Main", "Written", longer);
  EXPECT_NE(ReadFile(store.path()).find("Written=" + longer + "\r\n"), std::string::npos);
  EXPECT_EQ(store.ReadString("Main", "Written", ""), longer.substr(0, 2047));
}

TEST(SettingsFormat, WritesCreateFileSectionAndKeysWithCrLf) {
  TempDir dir;
  SettingsStore store(dir.file("s.ini"));
  store.WriteBool(keys::kMain, keys::kEntities, true);
  EXPECT_EQ(ReadFile(store.path()), "[Main]\r\nEntities=1\r\n");

  store.WriteInteger(keys::kMain, keys::kMinLineLength, -120);
  store.WriteBool(keys::kMain, keys::kURL, false);
  store.WriteString(keys::kMain, keys::kCSSFile, "C:\\web\\site.css");
  // Overwriting a key changes its line where it stands: Entities stays first in the file although
  // it is written last.
  store.WriteBool(keys::kMain, keys::kEntities, false);
  EXPECT_EQ(ReadFile(store.path()),
            "[Main]\r\nEntities=0\r\nMinLineLength=-120\r\nURL=0\r\nCSSFile=C:\\web\\site.css\r\n");
  EXPECT_EQ(store.ReadInteger(keys::kMain, keys::kMinLineLength, 50), -120);
  EXPECT_FALSE(store.ReadBool(keys::kMain, keys::kURL, true));
  EXPECT_EQ(store.ReadString(keys::kMain, keys::kCSSFile, ""), "C:\\web\\site.css");
}

TEST(SettingsFormat, WritesKeepEverythingElseInTheFile) {
  TempDir dir;
  SettingsStore store(dir.write("s.ini",
                                "; quillpress options\n"
                                "[Other]\n"
                                "MinLineLength=7\n"
                                "\n"
                                "[MAIN]\n"
                                "Unknown = zz \n"
                                "  minlinelength = 50  \n"
                                "; trailing comment\n"
                                "\n"
                                "[Tail]\r\n"
                                "y=2"));
  // Only the value is replaced: the indent, the file's spelling of the name, the blanks around "="
  // and the bare "\n" stay, while the blanks after the old value go.
  store.WriteInteger("Main", "MinLineLength", 80);
  // A new key goes after the section's last entry, ahead of the trailing comment and blank line,
  // and ends in "\r\n" even among "\n" lines.
  store.WriteString("Main", "CSSFile", "a.css");
  // A new section goes to the end of the file after a blank line. The last line, "y=2", had no
  // break and gets one first.
  store.WriteBool("New", "Flag", true);
  // [Tail] is no longer the last section by now, so Z must go in after "y=2" and before the blank
  // line that precedes [New].
  store.WriteBool("Tail", "Z", false);
  EXPECT_EQ(ReadFile(store.path()),
            "; quillpress options\n"
            "[Other]\n"
            "MinLineLength=7\n"
            "\n"
            "[MAIN]\n"
            "Unknown = zz \n"
            "  minlinelength = 80\n"
            "CSSFile=a.css\r\n"
            "; trailing comment\n"
            "\n"
            "[Tail]\r\n"
            "y=2\r\n"
            "Z=0\r\n"
            "\r\n"
            "[New]\r\n"
            "Flag=1\r\n");
  EXPECT_EQ(store.ReadInteger("Other", "MinLineLength", 0), 7);
}

TEST(SettingsFormat, EmptySectionGetsItsKeyRightAfterTheHeader) {
  TempDir dir;
  SettingsStore store(dir.write("s.ini", "[Main]\n\n[Next]\nk=v\n"));
  store.WriteBool("Main", "URL", true);
  EXPECT_EQ(ReadFile(store.path()), "[Main]\nURL=1\r\n\n[Next]\nk=v\n");

  // Here the header is the last line and has no break; without one added first, the key would be
  // glued to "[Main]".
  SettingsStore last(dir.write("t.ini", "x=1\n[Main]"));
  last.WriteBool("Main", "URL", true);
  EXPECT_EQ(ReadFile(last.path()), "x=1\n[Main]\r\nURL=1\r\n");
}

// Values that reading would change (surrounding blanks or quotes) are stored in quotes, and a
// line break never reaches the file, where it would end the entry and could start a section.
TEST(SettingsFormat, WrittenStringsReadBackAsWritten) {
  TempDir dir;
  SettingsStore store(dir.file("s.ini"));
  for (const std::string value :
       {"", " padded ", "\tx", "\"quoted\"", "'single'", "\"\"", "\"open", "a\"b'", "$20"}) {
    // Each pass overwrites the same key, so the quoting chosen for one value must not linger into
    // the next.
    store.WriteString("Main", "S", value);
    EXPECT_EQ(store.ReadString("Main", "S", "-"), value);
  }

  // The text is cut at its first line break. Reading URL alone would not prove that, since a
  // second [Main] is ignored by reads; the comparison of the whole file does.
  store.WriteString("Main", "S", "first\r\n[Main]\r\nURL=0");
  EXPECT_EQ(store.ReadString("Main", "S", "-"), "first");
  EXPECT_TRUE(store.ReadBool("Main", "URL", true));
  EXPECT_EQ(ReadFile(store.path()), "[Main]\r\nS=first\r\n");
}

}  // namespace
}  // namespace quillpress
