/*
 * Encodes texts as UTF-16 bytes in either byte order, reads them back through a Utf16Source laid
 * over a MemorySource, and compares the result with UTF-8 written out by hand. The parameterised
 * cases cover malformed input and small reads, and a text of over 1 MiB covers seeking. The last
 * test needs no source, as it looks only at a text's first bytes.
 */
#include "base/utf16.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <vector>

namespace quillpress {
namespace {

// UTF-16 code units as bytes, little or big end first.
std::string Units(const std::vector<unsigned>& units, bool bigEndian) {
  std::string bytes;
  for (const unsigned unit : units) {
    const char low = static_cast<char>(unit & 0xFF);
    // Units must fit 16 bits: 0x20AC splits into 0x20 and 0xAC.
    const char high = static_cast<char>(unit >> 8);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

// Everything `source` gives, read `piece` bytes at a time.
std::string ReadAll(ByteSource& source, std::size_t piece) {
  std::string all;
  std::string buffer(piece, '\0');
  // A short read is no end, only a read of 0 bytes is. Reading starts at the source's current
  // place, so after a seek this gives the rest.
  while (const std::size_t got = source.read(buffer.data(), piece))
    all.append(buffer, 0, got);
  return all;
}

// The text is held as units so that one case serves both byte orders; the tail's bytes are the
// same in both.
struct Utf16Case {
  const char* name;
  std::vector<unsigned> units;  // after the mark
  std::string tail;             // raw bytes after the units
  std::string utf8;
};

class Utf16Decoding : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16Decoding, GivesTheTextInUtf8) {
  const Utf16Case& c = GetParam();
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big end first" : "little end first");
    // The expected UTF-8 has no mark, so the decoder must drop it.
    const std::string raw = Units({0xFEFF}, bigEndian) + Units(c.units, bigEndian) + c.tail;
    // Pieces of every size up to a character's, and a large one.
    for (const std::size_t piece : {1, 2, 3, 5, 4096}) {
      MemorySource bytes(raw);
      Utf16Source text(bytes, bigEndian);
      EXPECT_EQ(ReadAll(text, piece), c.utf8) << "pieces of " << piece;
    }
  }
}

// A pair makes one character: 0xD83D, 0xDE00 is 0x10000 + (0x3D << 10) + 0x200 = U+1F600, four
// bytes. A surrogate without its partner becomes U+FFFD (EF BF BD) and the unit after it is still
// decoded. A lone last byte gives a U+FFFD of its own.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf16Decoding,
    ::testing::Values(
        Utf16Case{"Empty", {}, "", ""},
        Utf16Case{"Ascii", {'a', '<', '\r', '\n', 'b'}, "", "a<\r\nb"},
        Utf16Case{
            "TwoAndThreeBytes", {0xE9, 0x2014, 0x20AC}, "", "\xC3\xA9\xE2\x80\x94\xE2\x82\xAC"},
        Utf16Case{"SurrogatePair", {'x', 0xD83D, 0xDE00, 'y'}, "", "x\xF0\x9F\x98\x80y"},
        Utf16Case{"HighSurrogateAlone", {'x', 0xD83D, 'y'}, "", "x\xEF\xBF\xBDy"},
        Utf16Case{"HighSurrogateLast", {'x', 0xD83D}, "", "x\xEF\xBF\xBD"},
        Utf16Case{"LowSurrogateAlone", {0xDE00, 'y'}, "", "\xEF\xBF\xBDy"},
        Utf16Case{
            "TwoHighSurrogates", {0xD83D, 0xD83D, 0xDE00}, "", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        Utf16Case{"OddLastByte", {'a'}, "b", "a\xEF\xBF\xBD"},
        Utf16Case{"OddByteAfterAHighSurrogate", {'a', 0xD83D}, "b", "a\xEF\xBF\xBD\xEF\xBF\xBD"}),
    [](const ::testing::TestParamInfo<Utf16Case>& p) { return std::string(p.param.name); });

TEST(Utf16Source, RefusesANulCharacter) {
  // Zero bytes are normal here, as 'a' is 61 00; only a whole unit of zero is a NUL.
  const std::string raw = Units({0xFEFF, 'a', 0, 'b'}, false);
  MemorySource bytes(raw);
  Utf16Source text(bytes, false);
  try {
    ReadAll(text, 16);
    FAIL() << "read a NUL";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), NotTextError());
  }
}

// Going back, to a line's start or for a link's address, gives the bytes of the first reading,
// also far past the places noted on the way and in the middle of a character.
TEST(Utf16Source, SeeksAndReadsAtOffsetsOfTheUtf8) {
  std::u16string units;
  std::string utf8;
  // Lines take 13 or 17 bytes in UTF-8 but 20 or 24 in UTF-16, so no fixed ratio turns one offset
  // into the other.
  for (int i = 0; utf8.size() < (std::size_t{1} << 20); ++i) {
    units += u"line \u00e9\u2014 ";
    utf8 += "line \xC3\xA9\xE2\x80\x94 ";
    units += static_cast<char16_t>(u'0' + i % 10);
    utf8 += static_cast<char>('0' + i % 10);
    if (i % 7 == 0) {
      units += u"\U0001F600";
      utf8 += "\xF0\x9F\x98\x80";
    }
    units += u"\n";
    utf8 += "\n";
  }
  std::string raw = "\xFF\xFE";
  for (const char16_t unit : units)
    raw += std::string{static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  MemorySource bytes(raw);
  Utf16Source text(bytes, false);
  EXPECT_EQ(ReadAll(text, 65536), utf8);
  for (const std::uint64_t offset : {std::uint64_t{0}, std::uint64_t{6}, std::uint64_t{300001},
                                     std::uint64_t{utf8.size() - 5}}) {
    SCOPED_TRACE(offset);
    char at[5];
    text.readAt(offset, at, sizeof at);
    EXPECT_EQ(std::string(at, sizeof at), utf8.substr(offset, sizeof at));
    text.seek(offset);
    EXPECT_EQ(ReadAll(text, 1000), utf8.substr(offset));
  }
  char past[2];
  // One byte is left at this offset and two are asked for.
  EXPECT_THROW(text.readAt(utf8.size() - 1, past, 2), std::system_error);
}

TEST(TextMark, TellsTheByteOrderMarks) {
  // The x also ends the hex escape; a letter from a to f would be read as part of it.
  EXPECT_EQ(TextMarkOf("\xEF\xBB\xBFx"), TextMark::kUtf8);
  EXPECT_EQ(TextMarkOf("\xFF\xFEx"), TextMark::kUtf16Le);
  EXPECT_EQ(TextMarkOf("\xFE\xFF"), TextMark::kUtf16Be);
  EXPECT_EQ(TextMarkOf("\xFF"), TextMark::kNone);
  EXPECT_EQ(TextMarkOf("\xEF\xBB"), TextMark::kNone);
  EXPECT_EQ(TextMarkOf("abc"), TextMark::kNone);
}

}  // namespace
}  // namespace quillpress
