// The streaming job's body against the plain composition of the stages: the same bytes whatever
// the size of the buffer the text is read through, so every line break, trigger word, address and
// joined paragraph also falls across the edges of two buffer fills and two pieces of a long line.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/entity_list.h"
#include "streaming_support.h"

namespace quillpress {
namespace {

using testing::Body;
using testing::BodyOptions;
using testing::ComposedBody;
using testing::StreamedBody;

struct Text {
  const char* name;
  std::string bytes;
};

// GoogleTest shows a case's parameter by its name, not its bytes.
void PrintTo(const Text& text, std::ostream* out) {
  *out << text.name;
}

const std::vector<Text>& Texts() {
  static const std::vector<Text> texts = {
      {"Empty", ""},
      {"OnlyBreaks", "\r\n\r\n\n"},
      {"CrLf", "ab\r\ncd"},
      {"EndsWithCr", "ab\rcd\r"},
      {"LfCrIsTwoBreaks", "ab\n\rcd\n"},
      {"Address", "see http://example.org/a_b?x=1&y=2 now"},
      {"AddressToTheEnd", "go to www.example.org/end"},
      {"HttpsInBrackets", "(see https://archive.example/item?id=7)."},
      {"UpperCaseWwwThenLower", "WWW.UPPER.EXAMPLE and www.lower.example"},
      {"UpperCaseHttpOnly", "www.a.example and HTTP://B.EXAMPLE"},
      {"UpperCaseWwwOnly", "see WWW.EXAMPLE _now_"},
      {"HttpAtTheEnd", "text http"},
      {"Markup", "x < y & \"q\" _it_ and *bold* here"},
      {"MarkupTriggerI", "pi>3 and <b> _x_ *y*"},
      {"MarkupTriggerStrong", "a <STRONG> b _c_"},
      {"Entities", "caf\xe9 _x_ d\xe9j\xe0 vu"},
      {"EntitiesSpellWww", "xw_z_ and more"},
      {"EmptyEntityJoinsHttp", "htqtp _a_ b"},
      {"Paragraphs",
       "joined paragraphs of some length\nthat go on and on\nand end here.\n\nshort\n"
       "a long line that never ends a sentence\r\n\r\n"},
      {"EmphasisAcrossLines", "*\n*\n_a\nb_\n"},
  };
  return texts;
}

// Entity lists: Latin-1 names; and one whose replacements are awkward: "x" spells part of "www",
// "q" vanishes, "_" is replaced before it can mark emphasis, "\xe9" becomes a marker, and two
// letters that begin trigger words have replacements, which must not hide the words: "t" of
// "http", and "W" of "WWW", which becomes a marker.
const EntityList& Latin() {
  static const EntityList list = EntityList::FromText("\xe9\t&eacute;\r\n\xe0\t&agrave;\r\n");
  return list;
}
const EntityList& Awkward() {
  static const EntityList list =
      EntityList::FromText("x\tww\r\nq\t\r\n_\tUND\r\n\xe9\t*\r\nt\tT\r\nW\t*\r\n");
  return list;
}

std::vector<BodyOptions> EveryOptionCombination() {
  std::vector<BodyOptions> all;
  for (bool links : {false, true}) {
    for (bool emphasis : {false, true}) {
      for (const EntityList* entities :
           {static_cast<const EntityList*>(nullptr), &Latin(), &Awkward()}) {
        for (int join : {0, 4, 12}) {
          all.push_back({join > 0, join, links, emphasis, entities});
        }
      }
    }
  }
  return all;
}

std::string Describe(const BodyOptions& o, std::size_t bufferSize) {
  return "join=" + std::to_string(o.join ? o.minLength : 0) + " links=" + std::to_string(o.links) +
         " emphasis=" + std::to_string(o.emphasis) + " entities=" +
         (o.entities == nullptr    ? "none"
          : o.entities == &Latin() ? "latin"
                                   : "awkward") +
         " buffer=" + std::to_string(bufferSize);
}

// Compares the two bodies and the emphasis state each leaves behind.
void ExpectSameBody(std::string_view text, const BodyOptions& options, std::size_t bufferSize,
                    const std::string& name,
                    const std::vector<std::uint64_t>& progressSteps = {1, 3}) {
  for (const EmphasisState start : {EmphasisState{false, false}, EmphasisState{true, true}}) {
    EmphasisState composedState = start;
    const Body composed = ComposedBody(text, options, composedState);
    for (const std::uint64_t step : progressSteps) {
      const std::string how =
          name + " progress step " + std::to_string(step) + " " + Describe(options, bufferSize);
      EmphasisState streamedState = start;
      const Body streamed = StreamedBody(text, options, streamedState, bufferSize, step);
      ASSERT_EQ(streamed.paragraphs, composed.paragraphs) << how;
      ASSERT_EQ(streamed.lines, composed.lines) << how;
      ASSERT_TRUE(streamed.linesInOrder) << how;
      ASSERT_EQ(streamedState, composedState) << how;
    }
  }
}

// The sizes of buffer a text of `length` bytes is read through: every size up to past its end, so
// that each byte meets every place in a fill, and one larger than any text of the table. That one
// is 1 MiB natively; the Windows build's tests run under Wine, where each fresh mebibyte costs a
// few milliseconds and 1 MiB made this table thirty times slower, so there it is 4 KiB.
std::vector<std::size_t> BufferSizes(std::size_t length) {
#ifdef _WIN32
  constexpr std::size_t kLargerThanAnyText = 4096;
#else
  constexpr std::size_t kLargerThanAnyText = std::size_t{1} << 20;
#endif
  std::vector<std::size_t> sizes;
  for (std::size_t size = 1; size <= length + 2; ++size)
    sizes.push_back(size);
  sizes.push_back(std::max(kLargerThanAnyText, length + 3));
  return sizes;
}

class StreamingEdges : public ::testing::TestWithParam<Text> {};

TEST_P(StreamingEdges, EveryBufferSizeGivesTheComposedBody) {
  const Text& text = GetParam();
  for (const BodyOptions& options : EveryOptionCombination()) {
    for (const std::size_t size : BufferSizes(text.bytes.size())) {
      ExpectSameBody(text.bytes, options, size, text.name);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, StreamingEdges, ::testing::ValuesIn(Texts()),
                         [](const ::testing::TestParamInfo<Text>& p) {
                           return std::string(p.param.name);
                         });

std::string Repeated(std::string_view piece, int times) {
  std::string text;
  for (int k = 0; k < times; ++k)
    text += piece;
  return text;
}

// Texts of many short lines, which the body takes in runs: a line that no stage changes is
// written from the line breaks of 64 bytes at a time and the block test of its busy bytes, any
// other the usual way.
const std::vector<Text>& ShortLineTexts() {
  static const std::vector<Text> texts = {
      {"PlainLines", Repeated("ab\n", 50)},
      {"PlainCrLfLines", Repeated("ab\r\n", 40)},
      {"LoneCrLines", Repeated("abc\r", 40)},
      {"MixedBreaks", Repeated("a\r\nbc\rd\n\n\r\nef\n\r", 12)},
      {"LinesAtThePlainLimit",
       Repeated(std::string(15, 'a') + "\n" + std::string(16, 'b') + "\n" + std::string(17, 'c') +
                    "\r\n" + std::string(18, 'd') + "\nx\n",
                5)},
      {"BusyBytesAtEitherEnd",
       Repeated("ta\nxy\naT\nxy\nwa\nxy\naW\nxy\n>a\nxy\na<\nxy\n&a\nxy\na\"\nxy\n_a\nxy\na*\nxy\n"
                "\xe9"
                "a\nxy\na\xe9\nxy\nqz\n",
                3)},
      {"TriggerWordsAndMarkersInShortLines",
       Repeated("www\nab\nhttp\ncd\ni>\nef\n_a\nb_\n*c\n", 8)},
      {"EmptyLinesBetween", Repeated("a\n\nb\r\n\r\nc\n\n\n", 12)},
      {"LongLinesBetween",
       Repeated("ab\ncd\n" + std::string(70, 'x') + "\nef\n" + std::string(40, 'y') + ".\n", 4)},
      {"NoBreakAtTheEnd", Repeated("ab\n", 30) + "cd"},
  };
  return texts;
}

class ShortLineRuns : public ::testing::TestWithParam<Text> {};

// Through buffers that put the edges (of 64 bytes, of a fill, a CR LF split by them, a CR at the
// end of the bytes read) in many places, with progress wanting to hear of every line, of every
// seventh and of none on the way; joining off, with a minimum below the longest line that is
// written from the block test, and above it.
TEST_P(ShortLineRuns, EveryBufferSizeGivesTheComposedBody) {
  const Text& text = GetParam();
  std::vector<std::size_t> sizes = {
      1, 2, 3, 5, 16, 17, 63, 64, 65, 97, 128, 129, std::size_t{1} << 20};
  sizes.push_back(text.bytes.size());
  sizes.push_back(text.bytes.size() + 1);
  for (bool links : {false, true}) {
    for (bool emphasis : {false, true}) {
      for (const EntityList* entities :
           {static_cast<const EntityList*>(nullptr), &Latin(), &Awkward()}) {
        for (int join : {0, 12, 50}) {
          const BodyOptions options{join > 0, join, links, emphasis, entities};
          for (const std::size_t size : sizes) {
            ExpectSameBody(text.bytes, options, size, text.name, {1, 7, std::uint64_t{1} << 40});
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, ShortLineRuns, ::testing::ValuesIn(ShortLineTexts()),
                         [](const ::testing::TestParamInfo<Text>& p) {
                           return std::string(p.param.name);
                         });

TEST(Streaming, AllTextsAsOneDocument) {
  std::string document;
  for (const Text& text : Texts())
    document += text.bytes + "\r\n";
  for (const BodyOptions& options : EveryOptionCombination()) {
    for (std::size_t size : {1, 2, 3, 5, 7, 11, 16, 64, 1000}) {
      ExpectSameBody(document, options, size, "AllTexts");
    }
  }
}

// A line of several megabytes made of `piece` repeated, with `middle` in the middle.
std::string LongLine(std::string_view piece, std::string_view middle) {
  std::string line;
  while (line.size() < (5u << 20) / 2)
    line.append(piece);
  line.append(middle);
  while (line.size() < (5u << 20))
    line.append(piece);
  return line;
}

TEST(Streaming, LongLinesGiveTheBytesOfTheWholeLineInBoundedMemory) {
  struct Case {
    const char* name;
    std::string text;
    BodyOptions options;
  };
  const Case cases[] = {
      {"EscapeAndEmphasis",
       LongLine("a <b> & \"c\" _d_ *e* ", "_"),
       {false, 0, true, true, nullptr}},
      {"TriggerKeepsMarkup", LongLine("a <b> _d_ ", " pi>3 "), {false, 0, true, true, nullptr}},
      {"EntitiesSpellWebWord", LongLine("caf\xe9 _y_ ", "xw"), {false, 0, true, true, &Awkward()}},
      {"AddressOfMegabytes",
       "see http://" + std::string(3u << 20, 'a') + " end",
       {false, 0, true, true, &Latin()}},
      {"JoinedParagraph",
       LongLine("a fairly long line of prose _x_\r\n", "end.\r\n"),
       {true, 10, true, true, &Latin()}},
  };
  constexpr std::size_t kBuffer = 64 * 1024;
  for (const Case& c : cases) {
    EmphasisState composedState;
    EmphasisState streamedState;
    const Body composed = ComposedBody(c.text, c.options, composedState);
    const Body streamed = StreamedBody(c.text, c.options, streamedState, kBuffer);
    EXPECT_TRUE(streamed.paragraphs == composed.paragraphs) << c.name;
    EXPECT_EQ(streamedState.italicOpen, composedState.italicOpen) << c.name;
    EXPECT_LT(streamed.largestBuffer, 16 * kBuffer) << c.name;
  }
}

}  // namespace
}  // namespace quillpress
