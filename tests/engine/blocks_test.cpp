/*
 * Checks that a text can be cut into blocks and converted block by block without changing its
 * lines. The cutter tests ask for a cut near a target offset and compare the lines of the two
 * parts, joined or not, with the lines of the whole text. The last test runs WriteBodyInBlocks
 * over two sources of one text and stops it at each line in turn.
 */
#include "engine/blocks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/input_file.h"
#include "base/line_list.h"
#include "base/line_reader.h"
#include "engine/logical_lines.h"
#include "engine/paragraph.h"
#include "engine/stages.h"
#include "streaming_support.h"

namespace quillpress {
namespace {

using Lines = std::vector<std::string>;

// The reference for the cutter: it works on the whole text in memory, with no window or target.
// minLength counts only when join is set.
Lines JoinedLines(std::string_view text, bool join, int minLength) {
  LineList lines = LineList::FromText(text);
  if (join) lines = JoinLines(std::move(lines), minLength);
  return lines.ToStrings();
}

// Wherever a cut falls, the text's lines (joined or not) are those of the part before it followed
// by those of the part after it: the cut begins a line and no joined line runs across it.
TEST(BlockCutter, CutsOnlyWhereAJoinedLineBegins) {
  // The texts mix CR LF, LF CR, lone CR and LF, runs of empty lines, short and long lines, quotes,
  // and endings with and without a break.
  const std::string texts[] = {
      "a\r\nb\r\nc",
      "ab\n\rcd\r\r\n\nef",
      "a line long enough\nto go on\ninto the next.\nshort\n\nlong line again\r\nend",
      "lines long enough\r\nto go on\r\nand on\r\nand on without end\r\n",
      "no break at all in this text",
      "\r\n\r\n\r\n",
      "long enough \"quoted\"\nlong enough text\r\rlong enough text\n",
  };
  constexpr int kMinLength = 8;
  for (const std::string& text : texts) {
    for (const bool join : {false, true}) {
      const Lines whole = JoinedLines(text, join, kMinLength);
      // The smallest windows hold less than a CR LF pair, so the result must not depend on seeing
      // both bytes at once.
      for (const std::size_t window : {1, 2, 3, 5, 64}) {
        for (std::uint64_t target = 0; target <= text.size(); ++target) {
          MemorySource source(text);
          BlockCutter cutter(source, text.size(), join, kMinLength, window);
          const std::uint64_t cut = cutter.endNear(target);
          SCOPED_TRACE("text \"" + text + "\" join " + std::to_string(join) + " window " +
                       std::to_string(window) + " target " + std::to_string(target));
          ASSERT_LE(cut, text.size());
          // A cut lies strictly past its target, so a caller that takes each cut as the next
          // target moves forward; only the end of the text may equal the target.
          ASSERT_TRUE(cut > target || cut == text.size());
          Lines parts = JoinedLines(text.substr(0, cut), join, kMinLength);
          const Lines after = JoinedLines(text.substr(cut), join, kMinLength);
          parts.insert(parts.end(), after.begin(), after.end());
          ASSERT_EQ(parts, whole);
        }
      }
    }
  }
}

TEST(BlockCutter, CutsAtTheFirstLineEndThatWillDo) {
  struct Case {
    const char* name;
    std::string text;
    bool join;
    std::uint64_t target;
    std::uint64_t cut;
  };
  // With a least length of 8, "short" ends a joined line and the line of 19 letters and spaces
  // does not. In the third case that line ends at 20, the empty line after it at 21, and the cut
  // is 21. In the last case the target is inside the first line, whose length is not known from
  // there, so the cut is not 6 but 12, after the second "short".
  const Case cases[] = {
      {"a CR LF stays whole", "ab\r\ncd\r\n", false, 2, 4},
      {"LF CR is two breaks", "ab\n\rcd", false, 2, 3},
      {"an empty line ends a joined line", "a long line to join\n\nnext", true, 1, 21},
      {"a short line ends a joined line", "a long line to join\nshort\nmore", true, 1, 26},
      {"the line around the target is not judged", "short\nshort\nx", true, 2, 12},
  };
  for (const Case& c : cases) {
    MemorySource source(c.text);
    BlockCutter cutter(source, c.text.size(), c.join, 8);
    EXPECT_EQ(cutter.endNear(c.target), c.cut) << c.name;
  }
}

// A joined line longer than the search leaves the rest of the text as one block.
TEST(BlockCutter, ALineLongerThanTheSearchIsTheRestOfTheText) {
  const std::string text = std::string(9u << 20, 'x') + "\nend\n";
  MemorySource source(text);
  EXPECT_EQ(BlockCutter(source, text.size(), false, 0).endNear(10), text.size());
  // The target is the last x. The LF follows it and then "end" and its LF, four bytes, so the cut
  // is the size less 4: a near break is found however long the line before it is.
  EXPECT_EQ(BlockCutter(source, text.size(), false, 0).endNear(text.size() - 6), text.size() - 4);
}

// Asked to stop at any line, the body stops there, whichever thread has converted that line, and
// the second thread is done with when it returns.
TEST(BlocksOfLines, StopWhereTheyAreAsked) {
  std::string text;
  for (int i = 0; i < 40; ++i)
    text += "line " + std::to_string(i) + (i % 3 == 0 ? "\r\n\r\n" : "\n");
  // Each break in this text has exactly one LF, so counting LFs counts the lines, empty ones too:
  // 14 breaks are doubled and 26 single, which makes 54.
  std::uint64_t lines = 0;
  for (char c : text)
    lines += c == '\n' ? 1 : 0;
  for (std::uint64_t stopAt = 0; stopAt < lines; ++stopAt) {
    MemorySource source(text, true);
    // A second source over the same text, handed to WriteBodyInBlocks beside the first one.
    const std::unique_ptr<ByteSource> twin = source.twin();
    LineReader reader(source, 16);
    LogicalLines logical(reader, false, 0, 16);
    // Source, readers, emphasis and sink are new in each round, so a stopped run leaves nothing to
    // the next.
    EmphasisState emphasis;
    const LineStages stages(true, nullptr, &emphasis);
    testing::CollectingSink sink;
    // Plain vector without a lock: the test counts on the callback not being called by two threads
    // at once.
    std::vector<std::uint64_t> seen;
    const bool whole = WriteBodyInBlocks(logical, stages, source, *twin, 0, text.size(), 8, sink,
                                         [&](std::uint64_t i) {
                                           // The line is recorded before the answer is given, so
                                           // the line that stops the run is in the list as well:
                                           // stopAt 2 gives 0, 1, 2.
                                           seen.push_back(i);
                                           return i != stopAt;
                                         });
    // False even for the last line, since the callback refuses that one too.
    EXPECT_FALSE(whole);
    ASSERT_EQ(seen.size(), stopAt + 1);
    for (std::uint64_t i = 0; i < seen.size(); ++i)
      EXPECT_EQ(seen[i], i);
  }
}

}  // namespace
}  // namespace quillpress
