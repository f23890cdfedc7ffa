#include "engine/paragraph.h"

#include <gtest/gtest.h>

#include "engine/stages.h"

namespace quillpress {
namespace {

// Collects what a paragraph writes, draining the buffer as a file would, and remembers the
// largest the buffer ever got.
class CollectingSink : public ParagraphSink {
 public:
  std::string written;
  std::size_t largestBuffer = 0;

  std::string& buffer() override { return buffer_; }
  void drain() override {
    largestBuffer = std::max(largestBuffer, buffer_.size());
    written += buffer_;
    buffer_.clear();
  }

 private:
  std::string buffer_;
};

// The stages applied to the whole line at once, the way a short line goes through them.
std::string WholeLine(std::string_view line, const LineStages& stages) {
  std::string text = stages.links ? MakeLink(line) : std::string(line);
  text = EscapeLine(text, stages.entities);
  if (stages.emphasis) text = MarkEmphasis(text);
  return "<p>" + text + "</p>\r\n";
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

TEST(AppendParagraph, LongLinesGiveTheBytesOfTheWholeLineInBoundedMemory) {
  const EntityList webSpelling = EntityList::FromText("x\tww\r\n\xe9\t&eacute;\r\n");
  struct Case {
    const char* name;
    std::string line;
    LineStages stages;
  };
  const Case cases[] = {
      {"EscapeAndEmphasis", LongLine("a <b> & \"c\" _d_ *e* ", "_"), {true, true, nullptr}},
      {"EscapeOnly", LongLine("a <b> _d_ ", ""), {true, false, nullptr}},
      {"TriggerKeepsMarkup", LongLine("a <b> _d_ ", " pi>3 "), {true, true, nullptr}},
      {"EntitiesWithoutWebWord", LongLine("caf\xe9 _x_ ", ""), {true, true, &webSpelling}},
      {"EntitiesSpellWebWord", LongLine("caf\xe9 _y_ ", "wx"), {true, true, &webSpelling}},
  };
  for (const Case& c : cases) {
    ItalicOpen = BoldOpen = false;
    const std::string expected = WholeLine(c.line, c.stages);
    const bool italic = ItalicOpen;
    const bool bold = BoldOpen;

    ItalicOpen = BoldOpen = false;
    CollectingSink sink;
    std::string scratch;
    AppendParagraph(c.line, c.stages, scratch, sink);
    EXPECT_TRUE(sink.written == expected) << c.name;
    EXPECT_EQ(ItalicOpen, italic) << c.name;
    EXPECT_EQ(BoldOpen, bold) << c.name;
    EXPECT_LT(sink.largestBuffer, sink.written.size() / 3) << c.name;
  }
  ItalicOpen = BoldOpen = false;
}

TEST(AppendParagraph, WebWordStraddlingTwoSegmentsStillCounts) {
  // "x" becomes "ww" and the segment boundary falls between it and the following "w".
  const EntityList webSpelling = EntityList::FromText("x\tww\r\n");
  std::string line((1u << 20) - 1, 'a');
  line.append("xw_z_");
  line.append(1u << 20, 'b');
  const LineStages stages{true, true, &webSpelling};
  CollectingSink sink;
  std::string scratch;
  AppendParagraph(line, stages, scratch, sink);
  EXPECT_TRUE(sink.written == WholeLine(line, stages));
  EXPECT_NE(sink.written.find("www_z_"), std::string::npos) << "underscores are kept";
}

}  // namespace
}  // namespace quillpress
