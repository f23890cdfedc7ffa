// UTF-8 text against Latin-1 and other bytes: which files count as UTF-8, and the exact body and
// title each gives.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "engine/convert.h"
#include "engine/job.h"
#include "recording_observer.h"
#include "test_support.h"

namespace quillpress {
namespace {

using Lines = std::vector<std::string>;

struct Utf8Case {
  const char* name;
  std::string text;
  std::string body;  // the paragraphs, each followed by CR LF
  bool entities = false;
  bool detect = true;
  bool leavesItalicOpen = false;
};

// A failing case reads as its name.
void PrintTo(const Utf8Case& c, std::ostream* out) {
  *out << c.name;
}

class Utf8Documents : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Documents, GiveTheirExactBody) {
  const Utf8Case& c = GetParam();
  testing::TempDir dir;
  FixedJobOptions options;
  options.entity = c.entities;
  options.entityListPath = dir.write("list.ent", "\xe9\t&eacute;\r\n");
  options.detect = c.detect;
  // Through buffers of one, two and three bytes too: every character falls across two fills.
  // A job whose progress nobody sees reads 8-bit text once, and UTF-8 text twice after all, from
  // the fill that shows it: the same body.
  for (const bool watched : {true, false}) {
    for (std::size_t bufferSize :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1} << 20}) {
      ConversionRequest request;
      request.source = dir.write("in.txt", c.text);
      request.target = dir.file("in.html");
      request.title = "in";
      request.entityList = options.entityListPath;
      request.bufferSize = bufferSize;
      std::filesystem::remove(request.target);
      EmphasisState emphasis;
      testing::RecordingObserver observer;
      observer.watched = watched;
      ASSERT_EQ(RunConversion(request, options, emphasis, observer), ConversionResult::kFinished);
      const std::string document = testing::ReadFile(request.target);
      const std::size_t start = document.find("<body>\r\n") + 8;
      EXPECT_EQ(document.substr(start, document.rfind("</body>") - start), c.body)
          << c.name << ", buffer " << bufferSize << (watched ? "" : ", nobody watching");
      EXPECT_NE(document.find("charset=iso-8859-1"), std::string::npos);
      // The emphasis that the text leaves open runs on into the next job, once.
      EXPECT_EQ(emphasis.italicOpen, c.leavesItalicOpen) << c.name;
      EXPECT_EQ(testing::ListDir(dir.path()),
                (std::vector<std::string>{"in.html", "in.txt", "list.ent"}));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Utf8Documents,
    ::testing::Values(
        Utf8Case{"ByteOrderMark",
                 "\xEF\xBB\xBF"
                 "Caf\xC3\xA9\r\nplain\r\n",
                 "<p>Caf&#233;</p>\r\n<p>plain</p>\r\n"},
        Utf8Case{"ByteOrderMarkOnly", "\xEF\xBB\xBF", "<div></div>\r\n"},
        Utf8Case{"ByteOrderMarkOnAsciiText", "\xEF\xBB\xBFplain", "<p>plain</p>\r\n"},
        Utf8Case{"ByteOrderMarkThenAStrayLatin1Byte", "\xEF\xBB\xBF\xE9",
                 "<p>\xEF\xBB\xBF\xE9</p>\r\n"},
        Utf8Case{"TwoThreeAndFourBytes", "\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x98\x80",
                 "<p>&#233; &#8212; &#128512;</p>\r\n"},
        Utf8Case{"Latin1StaysAsItIs", "caf\xE9 \xFF", "<p>caf\xE9 \xFF</p>\r\n"},
        Utf8Case{"Utf8ButAStrayByteAtTheEnd", "Caf\xC3\xA9\n\xE9",
                 "<p>Caf\xC3\xA9</p>\r\n<p>\xE9</p>\r\n"},
        Utf8Case{"OverlongForm", "\xC3\xA9 \xC0\xAF", "<p>\xC3\xA9 \xC0\xAF</p>\r\n"},
        Utf8Case{"EncodedSurrogate", "\xC3\xA9 \xED\xA0\x80",
                 "<p>\xC3\xA9 \xED\xA0&#8364;</p>\r\n"},
        Utf8Case{"AboveU10FFFF", "\xC3\xA9 \xF4\x90\x80\x80",
                 "<p>\xC3\xA9 \xF4&#65533;&#8364;&#8364;</p>\r\n"},
        // Small buffers count the text in two halves: what decides lies in the second.
        Utf8Case{"MultiByteOnlyAtTheEnd", "plain\r\nplain\r\nCaf\xC3\xA9",
                 "<p>plain</p>\r\n<p>plain</p>\r\n<p>Caf&#233;</p>\r\n"},
        Utf8Case{"ByteOrderMarkAndAStrayByteFarBehind", "\xEF\xBB\xBFone\r\ntwo\r\n\xE9",
                 "<p>\xEF\xBB\xBFone</p>\r\n<p>two</p>\r\n<p>\xE9</p>\r\n"},
        Utf8Case{"Latin1BeforeUtf8", "caf\xE9\r\nCaf\xC3\xA9",
                 "<p>caf\xE9</p>\r\n<p>Caf\xC3\xA9</p>\r\n"},
        // An italic opened in the text before its first UTF-8 character, and closed after it.
        Utf8Case{"EmphasisOpenBeforeUtf8", "_open\r\nCaf\xC3\xA9_ _x",
                 "<p><i>open</i></p>\r\n<p><i>Caf&#233;</i> <i>x</i></p>\r\n", false, true, true},
        Utf8Case{"SequenceCutByABreak", "\xC3\r\n\xA9", "<p>\xC3</p>\r\n<p>\xA9</p>\r\n"},
        Utf8Case{"TriggerWordLine",
                 "see http://x.example/\xC3\xA9 caf\xC3\xA9 <b>\r\npi>3 \xC3\xA9 _x_",
                 "<p>see <a href=\"http://x.example/&#233;\">http://x.example/&#233;</a> "
                 "caf&#233; &#060;b&#062;</p>\r\n<p>pi&#062;3 &#233; <i>x</i></p>\r\n"},
        Utf8Case{"EntitiesNameLatin1Characters", "\xC3\xA9 \xC3\xBC & \xE2\x80\x94",
                 "<p>&eacute; &#252; &#038; &#8212;</p>\r\n", true},
        // U+0080 to U+009F stand for Windows-1252's characters, as the bytes of 8-bit text do.
        Utf8Case{"C1CharactersStandForWindows1252",
                 "\xC2\x93q\xC2\x94 \xC2\x80 \xC2\x81 \xC2\x9D \x01\x7F \xC3\xA9",
                 "<p>&#8220;q&#8221; &#8364; &#65533; &#65533; &#65533;&#65533; &#233;</p>\r\n"},
        // The address gets references but no entities, in UTF-8 and 8-bit text alike.
        Utf8Case{"AddressGetsNoEntities", "http://x.example/\xC3\xA9\xC2\x93 \xC3\xA9",
                 "<p><a href=\"http://x.example/&#233;&#8220;\">http://x.example/&#233;&#8220;</a> "
                 "&eacute;</p>\r\n",
                 true},
        Utf8Case{"Latin1AddressGetsNoEntities", "http://x.example/\xE9\x93 \xE9",
                 "<p><a href=\"http://x.example/\xE9&#8220;\">http://x.example/\xE9&#8220;</a> "
                 "&eacute;</p>\r\n",
                 true},
        // Without the detection UTF-16 is bytes too: here a text without a zero byte.
        Utf8Case{"Utf16WithDetectionOff", "\xFF\xFE\x87\x65\x57\x5B",
                 "<p>\xFF\xFE&#8225;eW[</p>\r\n", false, false},
        Utf8Case{"DetectionOff",
                 "\xEF\xBB\xBF"
                 "Caf\xC3\xA9",
                 "<p>\xEF\xBB\xBF"
                 "Caf\xC3\xA9</p>\r\n",
                 false, false}),
    [](const ::testing::TestParamInfo<Utf8Case>& p) { return std::string(p.param.name); });

// File names on Linux and other Unix systems are UTF-8 by convention: one that is gets references,
// one that is not passes as bytes, and without the detection every name does. On Windows the
// program holds every name in UTF-8, taken from the system's UTF-16: each gets references.
TEST(Utf8Title, AUtf8FileNameIsWrittenWithReferences) {
  testing::TempDir dir;
  FixedJobOptions options;
  Options = &options;
  testing::RecordingObserver observer;
  for (const auto& [name, title] : {
           std::pair<std::string, std::string>{"caf\xC3\xA9.txt", "caf&#233;"},
           {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", "&#26085;&#26412;&#35486;"},
           {"plain.txt", "plain"},
#ifndef _WIN32
           {"caf\xE9.txt", "caf\xE9"},
#endif
       }) {
    SourceFile = dir.write(name, "x");
    ASSERT_EQ(ConvertFile(observer), ConversionResult::kFinished);
    EXPECT_NE(testing::ReadFile(TargetFile).find("<title>" + title + "</title>"), std::string::npos)
        << title;
  }
  options.detect = false;
  SourceFile = dir.write("caf\xC3\xA9.txt", "x");
  ASSERT_EQ(ConvertFile(observer), ConversionResult::kFinished);
#ifdef _WIN32
  const std::string undetected = "caf&#233;";
#else
  const std::string undetected = "caf\xC3\xA9";
#endif
  EXPECT_NE(testing::ReadFile(TargetFile).find("<title>" + undetected + "</title>"),
            std::string::npos);
  Options = nullptr;
}

TEST(Utf8Check, TellsWellFormedTextFromTheRest) {
  struct Case {
    const char* bytes;
    bool wellFormed;
    bool multiByte;
  };
  for (const Case& c :
       {Case{"", true, false}, Case{"ascii only", true, false},
        Case{"\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xEF\xBF\xBF \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF", true,
             true},
        Case{"\xC1\xBF", false, true}, Case{"\xE0\x9F\xBF", false, true},
        Case{"\xF0\x8F\xBF\xBF", false, true}, Case{"\xED\xBF\xBF", false, true},
        Case{"\xF5\x80\x80\x80", false, true}, Case{"\x80", false, true},
        Case{"\xE2\x80", false, true}}) {
    Utf8Check check;
    check.feed(c.bytes, false);
    EXPECT_EQ(check.wellFormed(), c.wellFormed) << c.bytes;
    if (c.wellFormed) {
      EXPECT_EQ(check.multiByte(), c.multiByte) << c.bytes;
    }
    // The decoder checks each character as the text is checked: no byte of a well-formed text
    // stands for U+FFFD, and some byte of every other text does.
    const std::string_view text = c.bytes;
    bool replaced = false;
    for (std::size_t at = 0; at < text.size();) {
      const Utf8Character character = Utf8CharacterAt(
          reinterpret_cast<const unsigned char*>(text.data() + at), text.size() - at);
      replaced = replaced || character.codePoint == 0xFFFD;
      at += character.length;
    }
    EXPECT_EQ(replaced, !c.wellFormed) << c.bytes;
  }
}

// The bytes above 0x7F are found wherever they lie among the blocks that ASCII passes in: a stray
// continuation byte breaks the text, a two-byte character makes it multi-byte.
TEST(Utf8Check, FindsTheFirstByteAboveAsciiWhereverItIs) {
  for (const std::size_t size : {2, 31, 32, 33, 63, 64, 65, 287, 288, 289, 320, 600}) {
    for (std::size_t at = 0; at + 1 < size; ++at) {
      SCOPED_TRACE(std::to_string(size) + " bytes, the character at " + std::to_string(at));
      std::string text(size, 'a');
      text.replace(at, 2, "\xC3\xA9");
      Utf8Check check;
      check.feed(text, true);
      EXPECT_TRUE(check.wellFormed());
      EXPECT_TRUE(check.multiByte());
      text[at] = 'a';
      Utf8Check stray;
      stray.feed(text, true);
      EXPECT_TRUE(stray.broken());
    }
  }
}

}  // namespace
}  // namespace quillpress
