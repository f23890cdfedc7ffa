#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>

#include "base/executable_path.h"
#include "base/file_names.h"
#include "engine/entity_list.h"
#include "test_support.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace quillpress {
namespace {

using quillpress::testing::ReadFile;
using quillpress::testing::TempDir;

// Every byte that has an entry, with its replacement, in byte order.
std::string Entries(const EntityList& list) {
  std::string text;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int c = 0; c < 256; ++c) {
    if (!list.has(static_cast<unsigned char>(c))) continue;
    text += static_cast<char>(c);
    text += '=';
    text += list.replacement(static_cast<unsigned char>(c));
    text += ';';
  }
  return text;
}

struct ParseCase {
  const char* name;
  std::string file;
  // Written in the form Entries gives, so in byte order and not in file order: a file that lists
  // "a" before "A" is expected as "A=upper;a=lower;".
  std::string entries;
};

// A failing case reads as its name.
void PrintTo(const ParseCase& c, std::ostream* out) {
  *out << c.name;
}

class EntityListParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(EntityListParseTest, KeepsTheUsefulLines) {
  const ParseCase& c = GetParam();
  EXPECT_EQ(Entries(EntityList::FromText(c.file)), c.entries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntityListParseTest,
    ::testing::Values(
        ParseCase{"EmptyFile", "", ""}, ParseCase{"OnlyBreaks", "\r\n\n\r\r\n", ""},
        ParseCase{"OneEntry", "e\tE\r\n", "e=E;"},
        ParseCase{"LastLineWithoutBreak", "e\tE", "e=E;"},
        ParseCase{"LineWithoutTabIgnored", "e E\r\nf\tF\r\n", "f=F;"},
        ParseCase{"EmptyNameIgnored", "\tX\r\n\t\tY\r\n", ""},
        ParseCase{"TwoByteNameIgnored", "ab\tX\r\n\xe9\xe9\tY\r\n", ""},
        // A list in UTF-8 names each character by itself: two bytes, one character.
        ParseCase{"Utf8NameIsOneCharacter", "ab\tX\r\n\xc3\xa9\tY\r\n", "\xe9=Y;"},
        ParseCase{"MarkupNamesIgnored", "&\tA\r\n<\tL\r\n>\tG\r\n\"\tQ\r\n'\tapos\r\n", "'=apos;"},
        ParseCase{"FirstLineForAByteWins", "a\t1\r\na\t2\r\n", "a=1;"},
        ParseCase{"IgnoredLineDoesNotHideALaterOne", "ab\t1\r\na\t2\r\n", "a=2;"},
        ParseCase{"NamesCompareWithCase", "a\tlower\r\nA\tupper\r\n", "A=upper;a=lower;"},
        ParseCase{"ReplacementKeepsFurtherTabs", "a\tx\ty\t\r\n", "a=x\ty\t;"},
        ParseCase{"EmptyReplacement", "a\t\r\nb\t", "a=;b=;"},
        ParseCase{"ReplacementKeepsSpaces", "a\t  x  \r\n", "a=  x  ;"},
        ParseCase{"AllBreakStyles", "a\t1\r\nb\t2\rc\t3\nd\t4\n\re\t5", "a=1;b=2;c=3;d=4;e=5;"},
        ParseCase{"SpaceIsAName", " \t&#032;\n", " =&#032;;"},
        ParseCase{"HighByteName", "\xff\t&yuml;\r\n", "\xff=&yuml;;"}),
    [](const ::testing::TestParamInfo<ParseCase>& p) { return std::string(p.param.name); });

// Three lines of over a megabyte each: one without a tab, one whose name is too long, and one with
// a valid name. Just the last gives an entry, and its replacement must come back uncut.
TEST(EntityListParse, MegabyteLines) {
  const std::string big(1 << 20, 'x');
  const EntityList list =
      EntityList::FromText(big + "\r\n" + big + "\tname too long\r\n" + "r\t" + big + "\r\n");
  EXPECT_EQ(Entries(list), "r=" + big + ";");
}

TEST(EntityListParse, MarksReplacementsThatMaySpellAWebWord) {
  // Each name's replacement, and whether it could make "http" or "www" with the bytes around it.
  const EntityList list = EntityList::FromText(
      "a\t&eacute;\r\n"  // neither end is inside such a word
      "b\t\r\n"          // empty: joins its neighbours ("ht" + "tp")
      "c\tTP\r\n"        // "ht" before it
      "d\th\r\n"         // "ttp" after it
      "e\tW\r\n"         // inside "www"
      "f\tXhttpX\r\n"    // a whole word inside
      "g\t_x*\r\n");     // no web word; markers
  // The names whose replacements are expected to be flagged; "a" and "g" are left out, so the loop
  // checks both answers.
  const std::string mayForm = "bcdef";
  for (char name : std::string("abcdefg")) {
    const auto c = static_cast<unsigned char>(name);
    EXPECT_EQ(list.mayFormWebWord(c), mayForm.find(name) != std::string::npos) << name;
    EXPECT_EQ(list.holdsMarker(c), name == 'g') << name;
  }
  // The flag for the whole list is true as soon as one entry is flagged, and false for a list
  // whose single entry is harmless.
  EXPECT_TRUE(list.anyMayFormWebWord());
  EXPECT_FALSE(EntityList::FromText("a\t&eacute;\r\n").anyMayFormWebWord());
}

TEST(EntityListFile, LoadsAFile) {
  TempDir dir;
  const EntityList list = EntityList::LoadFromFile(dir.write("list.ent", "\xe9\t&eacute;\r\n"));
  EXPECT_EQ(Entries(list), "\xe9=&eacute;;");
}

TEST(EntityListFile, UnreadableFileThrows) {
  TempDir dir;
  EXPECT_THROW(EntityList::LoadFromFile(dir.file("missing.ent")), std::system_error);
  // A directory in the place of the file cannot be read, not even by root.
  EXPECT_THROW(EntityList::LoadFromFile(dir.path().string()), std::system_error);
}

// A list in UTF-8 names characters by themselves, an 8-bit list by their Windows-1252 byte;
// either way the entry is the character's, and the document's replacement holds references for
// what it cannot hold as a byte.
TEST(EntityListCharacters, AreNamedByTheListsEncoding) {
  struct Case {
    const char* name;
    std::string list;
    char32_t character;
    std::string replacement;  // empty: no entry
  };
  const Case cases[] = {
      {"Utf8ListWithBom", "\xEF\xBB\xBF\xE2\x82\xAC\t&euro;\r\n", 0x20AC, "&euro;"},
      {"Utf8ListWithoutBom", "\xC3\xA9\t&eacute;\r\n\xE2\x80\x9C\t\xE2\x80\x9C!\r\n", 0x201C,
       "&#8220;!"},
      {"Utf8ListLatin1Letter", "\xC3\xA9\t&eacute;\r\n", 0xE9, "&eacute;"},
      {"EightBitListEuroByte", "\x80\t&euro;\r\n\xE9\t\xE9\r\n", 0x20AC, "&euro;"},
      {"EightBitListKeepsLatin1Bytes", "\xE9\t\xE9\x93\r\n", 0xE9, "\xE9&#8220;"},
      {"EightBitListUndefinedByte", "\x81\tX\r\n", 0x81, "X"},
      // Not well-formed UTF-8: an 8-bit list, and its two-byte name names nothing.
      {"BrokenUtf8IsEightBit", "\xC3\xA9\tY\r\n\xE9\tZ\r\n", 0xE9, "Z"},
      {"Utf8ListControlInReplacement", "\xC3\xA9\ta\x01\r\n", 0xE9, "a&#65533;"},
      // A list with the mark is read as UTF-8 text is: each byte that begins no whole,
      // well-formed character stands for U+FFFD.
      {"MarkedListAboveU10FFFF", "\xEF\xBB\xBFx\t\xF4\x90\x80\x80\r\n", 'x',
       "&#65533;&#65533;&#65533;&#65533;"},
      {"MarkedListCutShortSequence",
       "\xEF\xBB\xBFx\t\xE9"
       "ab",
       'x', "&#65533;ab"},
      {"MarkedListSurrogate", "\xEF\xBB\xBFx\t\xED\xA0\x80", 'x', "&#65533;&#65533;&#65533;"},
      {"MarkedListOverlongForm", "\xEF\xBB\xBFx\t\xC0\xAF\xE0\x80\xAF", 'x',
       "&#65533;&#65533;&#65533;&#65533;&#65533;"},
      {"MarkedListStrayContinuationByte", "\xEF\xBB\xBFx\t\x80\xC3\xA9", 'x', "&#65533;&#233;"},
      {"MarkedListBrokenNameStandsForUFFFD", "\xEF\xBB\xBF\xE9\tE\r\n", 0xFFFD, "E"},
      {"MarkedListBrokenNameIsNoOtherCharacter", "\xEF\xBB\xBF\xE9\tE\r\n", 0xE9, ""},
      {"MarkedListBrokenTwoByteNameNamesNothing",
       "\xEF\xBB\xBF\xE9"
       "a\tE\r\n",
       0xFFFD, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EntityList list = EntityList::FromText(c.list);
    const std::string* found = list.find(c.character);
    if (c.replacement.empty()) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(*found, c.replacement);
    }
  }
  // The byte view of 8-bit text: byte 0x80 stands for the euro sign.
  EXPECT_EQ(EntityList::FromText("\xEF\xBB\xBF\xE2\x82\xAC\t&euro;\r\n").replacement(0x80),
            "&euro;");
}

TEST(EntityListFile, AListOverOneMebibyteIsAnError) {
  TempDir dir;
  const std::string path = dir.file("big.ent");
  // A line of spaces (no TAB: no entry), then one entry: exactly a mebibyte.
  const std::string entry = "\r\na\tA\r\n";
  std::string text(EntityList::kMostBytes - entry.size(), ' ');
  text += entry;
  dir.write("big.ent", text);
  EXPECT_EQ(Entries(EntityList::LoadFromFile(path)), "a=A;");
  dir.write("big.ent", text + " ");
  try {
    EntityList::LoadFromFile(path);
    ADD_FAILURE() << "no error";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), std::errc::file_too_large);
  }
}

#ifndef _WIN32
// A list of a gigabyte (sparse: no disk) is refused before any of it is read: the process's peak
// memory does not grow by its size.
TEST(EntityListFile, AHugeListIsRefusedWithoutReadingIt) {
  TempDir dir;
  const std::string path = dir.file("huge.ent");
  dir.write("huge.ent", "a\tA\r\n");
  std::filesystem::resize_file(path, std::uintmax_t{1} << 30);
  const auto peakKilobytes = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
  };
  const long before = peakKilobytes();
  EXPECT_THROW(EntityList::LoadFromFile(path), std::system_error);
  EXPECT_LT(peakKilobytes() - before, 8 * 1024);
}
#endif

// The build puts the shipped list beside its executables.
TEST(ShippedEntityList, NamesEveryLatin1AndWindows1252Character) {
  const std::string path = DirectoryPart(ExecutablePath()) + "quillpress.ent";
  const std::string bytes = ReadFile(path);
  // 121 lines (Windows-1252's 25 characters at 0x80 to 0x9F that HTML 4 names, and 0xA0 to 0xFF),
  // each ending in CR LF, no other break bytes.
  std::size_t crlf = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos;
       at = bytes.find("\r\n", at + 2)) {
    ++crlf;
  }
  EXPECT_EQ(crlf, 121u);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 121);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), 121);
  EXPECT_TRUE(bytes.ends_with("\r\n"));

  const EntityList list = EntityList::LoadFromFile(path);
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    // Windows-1252 leaves five bytes undefined; HTML 4 has no names for Z and z with caron.
    const bool named =
        c >= 0x80 && std::string_view("\x81\x8d\x8f\x90\x9d\x8e\x9e").find(static_cast<char>(c)) ==
                         std::string_view::npos;
    EXPECT_EQ(list.has(byte), named) << c;
    if (named) {
      const std::string_view text = list.replacement(byte);
      EXPECT_TRUE(text.starts_with('&') && text.ends_with(';') && text.size() >= 4) << c;
    }
  }
  const std::pair<unsigned char, const char*> samples[] = {
      {0xA0, "&nbsp;"},   {0xA1, "&iexcl;"},  {0xA9, "&copy;"},  {0xAD, "&shy;"},
      {0xBF, "&iquest;"}, {0xC0, "&Agrave;"}, {0xC6, "&AElig;"}, {0xD0, "&ETH;"},
      {0xD7, "&times;"},  {0xDE, "&THORN;"},  {0xDF, "&szlig;"}, {0xE9, "&eacute;"},
      {0xF7, "&divide;"}, {0xFE, "&thorn;"},  {0xFF, "&yuml;"},  {0x80, "&euro;"},
      {0x93, "&ldquo;"},  {0x94, "&rdquo;"},  {0x96, "&ndash;"}, {0x97, "&mdash;"},
      {0x99, "&trade;"}};
  for (const auto& [byte, name] : samples)
    EXPECT_EQ(list.replacement(byte), name) << int(byte);
}

}  // namespace
}  // namespace quillpress
