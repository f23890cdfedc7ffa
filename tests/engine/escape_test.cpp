#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <string>

#include "base/text.h"
#include "engine/entity_list.h"
#include "engine/rewrite.h"
#include "engine/stages.h"
#include "engine/trigger_words.h"

namespace quillpress {
namespace {

struct EscapeCase {
  const char* name;
  std::string line;
  std::string expected;
};

// A failing case reads as its name.
void PrintTo(const EscapeCase& c, std::ostream* out) {
  *out << c.name;
}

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
        EscapeCase{"WwwLineIsEscaped", "x < www", "x &#060; www"},
        EscapeCase{"UpperCaseWwwLineIsEscaped", "WwW & <", "WwW &#038; &#060;"},
        EscapeCase{"HttpLineIsEscaped", "HTTP & \"x\"", "HTTP &#038; &#034;x&#034;"},
        EscapeCase{"ComparisonWithIIsEscaped", "pi>3 & x<4", "pi&#062;3 &#038; x&#060;4"},
        EscapeCase{"Windows1252Punctuation",
                   "\x93"
                   "a\x94 \x96 \x80\x99",
                   "&#8220;a&#8221; &#8211; &#8364;&#8482;"},
        EscapeCase{"UndefinedAndControlBytes", "\x81\x8d\x8f\x90\x9d\x01\x1f\x7f\tx",
                   "&#65533;&#65533;&#65533;&#65533;&#65533;&#65533;&#65533;&#65533;\tx"},
        EscapeCase{"TagAloneIsText", "</STRONG> & <", "&#060;/STRONG&#062; &#038; &#060;"},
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

// A failing case reads as its name.
void PrintTo(const EntityCase& c, std::ostream* out) {
  *out << c.name;
}

class EscapeLineEntitiesTest : public ::testing::TestWithParam<EntityCase> {};

TEST_P(EscapeLineEntitiesTest, WithEntities) {
  const EntityCase& c = GetParam();
  const EntityList entities = EntityList::FromText(c.list);
  EXPECT_EQ(EscapeLine(c.line, &entities), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeLineEntitiesTest,
    ::testing::Values(
        EntityCase{"ListedByteReplaced", "\xe9\t&eacute;\r\n", "caf\xe9 & \xe9t\xe9",
                   "caf&eacute; &#038; &eacute;t&eacute;"},
        EntityCase{"EmptyReplacementRemovesTheByte", "x\t\r\n", "xaxbx", "ab"},
        EntityCase{"EmptyListOnlyMarkupChanges", "", "a<\xe9>", "a&#060;\xe9&#062;"},
        EntityCase{"TwoByteNameNeverMatches", "ab\tX\r\n", "ab ba", "ab ba"},
        EntityCase{"AmpersandEntryHasNoEffect", "&\t&amp;\r\n<\tLT\r\n", "a & <",
                   "a &#038; &#060;"},
        EntityCase{"NamesCompareWithCase", "a\tA!\r\n", "aA", "A!A"},
        EntityCase{"ReplacementCopiedAsWritten", "t\t<b>\tx\r\n", "at", "a<b>\tx"},
        EntityCase{"NulByteCanBeListed", std::string("\0\tNUL\r\n", 6), std::string("a\0b", 3),
                   "aNULb"},
        EntityCase{"WebLineGetsEntities", "\xe9\t&eacute;\r\n", "\xe9 < www",
                   "&eacute; &#060; www"},
        EntityCase{"EntryWinsOverWindows1252", "\x93\t&ldquo;\r\n", "\x93\x94", "&ldquo;&#8221;"},
        EntityCase{"Utf8ListNamesTheEuro", "\xe2\x82\xac\t&euro;\r\n\xc3\xa9\t\xc3\xa9!\r\n",
                   "\x80 \xe9", "&euro; &#233;!"},
        // The markers are ordinary bytes to the escaper: an entry for one counts
        // in every block of a long line, not only in its last bytes.
        EntityCase{"MarkersCanBeListed", "_\tUND\r\n*\tAST\r\n",
                   "a_b and a*b in a line of more than sixteen bytes _*",
                   "aUNDb and aASTb in a line of more than sixteen bytes UNDAST"}),
    [](const ::testing::TestParamInfo<EntityCase>& p) { return std::string(p.param.name); });

// The trigger words are found wherever they stand in a line of any length (the search looks at
// several bytes at a time, so every offset and every line end matters), and near misses are not
// taken for them.
TEST(EscapeTriggerWords, FoundAtEveryPosition) {
  const std::string words[] = {"http", "HtTp", "www",      "WWW",
                               "<i>",  "</I>", "<strong>", "</StRoNg>"};
  const std::string misses[] = {"htp", "ww", "< i>", "<strong", "i>", "tt", "w w", "</trong>"};
  for (std::size_t before = 0; before < 20; ++before) {
    for (std::size_t after = 0; after < 12; ++after) {
      // Fillers close to the words, without holding one: "tutu..." and "wxwx...".
      std::string head = "&";
      for (std::size_t k = 0; k < before; ++k)
        head += "tu"[k % 2];
      std::string tail;
      for (std::size_t k = 0; k < after; ++k)
        tail += "wx"[k % 2];
      for (const std::string& word : words) {
        const std::string line = head + word + tail;
        EXPECT_TRUE(HoldsTrigger(line)) << line;
        // Every line is escaped.
        EXPECT_TRUE(EscapeLine(line).starts_with("&#038;")) << line;
      }
      for (const std::string& miss : misses) {
        const std::string line = head + miss + tail;
        const bool holds = ContainsNoCase(line, "http") || ContainsNoCase(line, "www");
        EXPECT_EQ(HoldsTrigger(line), holds) << line;
        EXPECT_TRUE(EscapeLine(line).starts_with("&#038;")) << line;
      }
    }
  }
}

// Whether the text holds a hand-written tag, by a plain search.
bool HoldsTagText(std::string_view text) {
  return ContainsNoCase(text, "<i>") || ContainsNoCase(text, "</i>") ||
         ContainsNoCase(text, "<strong>") || ContainsNoCase(text, "</strong>");
}

// The kind StrongestTrigger tells for a text that holds web words or markup words or both.
TriggerWord Strongest(bool web, bool markup) {
  return web ? TriggerWord::kWeb : markup ? TriggerWord::kMarkup : TriggerWord::kNone;
}

TEST(EscapeTriggerWords, AgreeWithAPlainSearchOnRandomLines) {
  std::mt19937 random(7);
  const std::string alphabet = "htTpPwWiI>/<strongSTRONG <&\x1e\x7f\xff";
  for (int round = 0; round < 20000; ++round) {
    std::string line(random() % 80, ' ');
    for (char& c : line)
      c = alphabet[random() % alphabet.size()];
    const bool web = ContainsNoCase(line, "http") || ContainsNoCase(line, "www");
    const bool markup = HoldsTagText(line);
    ASSERT_EQ(HoldsWebWord(line), web) << line;
    ASSERT_EQ(HoldsTrigger(line), web || markup) << line;
    ASSERT_EQ(StrongestTrigger(line), Strongest(web, markup)) << line;
    ASSERT_EQ(StrongestTrigger(line, false), Strongest(web, false)) << line;
  }
}

// The search tests sixteen bytes at a time and looks a byte ahead, but counts only the bytes of
// the text it is given: a word that the text's end cuts short is not found, even where the bytes
// after the text would finish it. Each word and near miss stands at every place of the first
// three blocks, cut at each of its bytes, after a filler of bytes the block test flags ("tp",
// ">" and "w" that begin no word).
TEST(EscapeTriggerWords, CountOnlyTheTextsOwnBytes) {
  struct WordCase {
    const char* name;
    std::string word;
  };
  const WordCase cases[] = {
      {"Http", "http://a"},
      {"HttpMixedCase", "hTtP"},
      {"Www", "www."},
      {"WwwCapitals", "WWW"},
      {"Italic", "<i>"},
      {"StrongMixedCase", "</StRoNg>"},
      {"HttpMissingAT", "htp"},
      {"WwwBrokenBySpace", "ww w"},
      {"ItalicBrokenBySpace", "<i >"},
      {"StrongWithoutAngle", "<strong"},
      // 0x1E becomes ">" and 0xD7 becomes "W" only when bits are set that case folding leaves
      // alone.
      {"ItalicWithByte1E", "<i\x1e"},
      {"WwwWithHighByte", "wW\xd7"},
  };
  const auto plainWeb = [](std::string_view text) {
    return ContainsNoCase(text, "http") || ContainsNoCase(text, "www");
  };
  const auto plainMarkup = [](std::string_view text) { return HoldsTagText(text); };
  for (const WordCase& c : cases) {
    for (std::size_t before = 0; before <= 3 * 16; ++before) {
      std::string buffer;
      for (std::size_t k = 0; k < before; ++k)
        buffer += "tp<w"[k % 4];
      buffer += c.word;
      buffer += "tp<w";
      for (std::size_t cut = 0; cut <= c.word.size() + 4; ++cut) {
        const std::string_view text = std::string_view(buffer).substr(0, before + cut);
        // The same bytes where their allocation ends: a sanitizer build reports a read past them.
        const auto copy = std::make_unique<char[]>(text.size());
        std::copy(text.begin(), text.end(), copy.get());
        for (const std::string_view t : {text, std::string_view(copy.get(), text.size())}) {
          EXPECT_EQ(HoldsWebWord(t), plainWeb(t)) << c.name << " " << t;
          EXPECT_EQ(HoldsTrigger(t), plainWeb(t) || plainMarkup(t)) << c.name << " " << t;
          EXPECT_EQ(StrongestTrigger(t), Strongest(plainWeb(t), plainMarkup(t)))
              << c.name << " " << t;
        }
      }
    }
  }
}

// Byte by byte on random lines of every length, with and without entity lists (one listing only
// bytes above 0x7F, one listing an ASCII letter too), against the rule applied one byte at a time.
TEST(EscapeLineRandom, ReplacesEveryByteWhereverItStands) {
  const EntityList high = EntityList::FromText("\xe9\t&eacute;\n\xa0\t\n");
  const EntityList ascii = EntityList::FromText("\xe9\t&eacute;\na\tA!\n");
  const std::string alphabet = "ab<>&\"\xe9\xa0\xff x'";
  std::mt19937 random(11);
  for (int round = 0; round < 20000; ++round) {
    std::string line(random() % 40, ' ');
    for (char& c : line)
      c = alphabet[random() % alphabet.size()];
    for (const EntityList* entities : {static_cast<const EntityList*>(nullptr), &high, &ascii}) {
      std::string expected;
      for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '<') {
          expected += "&#060;";
        } else if (c == '>') {
          expected += "&#062;";
        } else if (c == '&') {
          expected += "&#038;";
        } else if (c == '"') {
          expected += "&#034;";
        } else if (entities != nullptr && entities->has(byte)) {
          expected += entities->replacement(byte);
        } else {
          expected += c;
        }
      }
      ASSERT_EQ(EscapeLine(line, entities), expected) << line;
    }
  }
}

TEST(EscapeLineAppending, AppendsToWhatTheBufferHolds) {
  std::string out = "kept|";
  EscapeLine("<", nullptr, out);
  EscapeLine("|www <", nullptr, out);
  EXPECT_EQ(out, "kept|&#060;|www &#060;");
}

TEST(EscapeLineLarge, LongLineOfLessThanSigns) {
  const std::string line(10'000'000, '<');
  const std::string escaped = EscapeLine(line);
  ASSERT_EQ(escaped.size(), line.size() * 6);
  EXPECT_EQ(escaped.substr(0, 12), "&#060;&#060;");
  EXPECT_EQ(escaped.substr(escaped.size() - 6), "&#060;");
}

// The block tests of the bytes that keep a short line from being copied as it is: every byte that
// the table's byte-by-byte test calls busy is marked wherever it stands in 64 bytes, and no other
// ASCII byte is; above 0x7F a few more may be. A table that changes an ASCII byte the block tests
// do not look for marks every byte.
TEST(RewriteTableBusyBytes, MarkWhatTheByteTestCallsBusy) {
  const EntityList latin = EntityList::FromText("\xe9\t&eacute;\r\n");
  const EntityList ascii = EntityList::FromText("q\tQ\r\n");
  struct Case {
    const char* name;
    RewriteTable table;
    bool everyByte;
  };
  const Case cases[] = {
      {"Escape", RewriteTable(nullptr, true, false), false},
      {"EscapeAndEmphasis", RewriteTable(nullptr, true, true), false},
      {"LatinEntities", RewriteTable(&latin, true, true), false},
      {"Utf8", RewriteTable(nullptr, true, false, true), false},
      {"AsciiEntity", RewriteTable(&ascii, true, true), true},
  };
  for (const Case& c : cases) {
    for (int byte = 0; byte < 256; ++byte) {
      const auto b = static_cast<unsigned char>(byte);
      const bool busy = !c.table.leavesAlone(&b, 1);
      for (const std::size_t at : {0, 15, 16, 37, 63}) {
        std::string bytes(64, 'a');
        bytes[at] = static_cast<char>(b);
        const std::uint64_t marks =
            c.table.busyBytes(reinterpret_cast<const unsigned char*>(bytes.data()));
        const std::string how =
            std::string(c.name) + " byte " + std::to_string(byte) + " at " + std::to_string(at);
        if (c.everyByte) {
          ASSERT_EQ(marks, ~std::uint64_t{0}) << how;
          continue;
        }
        ASSERT_EQ(marks & ~(std::uint64_t{1} << at), 0u) << how;
        // The line breaks, which no line holds, are never flagged.
        if (byte == '\n' || byte == '\r') {
          ASSERT_EQ((marks >> at) & 1, 0u) << how;
        } else if (busy || byte < 0x80) {
          ASSERT_EQ((marks >> at) & 1, busy ? 1u : 0u) << how;
        }
      }
    }
  }
}

}  // namespace
}  // namespace quillpress
