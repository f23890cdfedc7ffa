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
// "q" vanishes, "_" is replaced before it can mark emphasis, and "\xe9" becomes a marker.
const EntityList& Latin() {
  static const EntityList list = EntityList::FromText("\xe9\t&eacute;\r\n\xe0\t&agrave;\r\n");
  return list;
}
const EntityList& Awkward() {
  static const EntityList list = EntityList::FromText("x\tww\r\nq\t\r\n_\tUND\r\n\xe9\t*\r\n");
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
                    const std::string& name) {
  for (const EmphasisState start : {EmphasisState{false, false}, EmphasisState{true, true}}) {
    EmphasisState composedState = start;
    const Body composed = ComposedBody(text, options, composedState);
    for (const std::uint64_t step : {1, 3}) {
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
