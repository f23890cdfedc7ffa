#include "engine/paragraph.h"

#include "engine/link.h"
#include "engine/stages.h"
#include "engine/trigger_words.h"

namespace quillpress {

LineStages::LineStages(bool links, const EntityList* entities, EmphasisState* emphasis, bool utf8)
    : links_(links),
      entities_(entities),
      emphasis_(emphasis),
      utf8_(utf8),
      escapeAndEmphasis_(entities, true, emphasis != nullptr, utf8),
      escapeOnly_(entities, true, false, utf8) {}

namespace {

// Appends a line that the escaper copies as it is (UTF-8's characters above U+007F aside).
void AppendAsItIs(std::string_view line, const LineStages& stages, OutputBuffer& out) {
  if (stages.utf8()) {
    Rewrite(line, stages.copyTable(), nullptr, out);
  } else {
    out.append(line);
  }
}

}  // namespace

void AppendChangedParagraph(std::string_view line, const LineStages& stages, ParagraphSink& sink,
                            bool readAhead) {
  OutputBuffer& out = sink.buffer();
  out.appendLiteral("<p>");
  const std::size_t start = out.size();
  EmphasisState* const emphasis = stages.emphasis();
  const EmphasisState before = emphasis != nullptr ? *emphasis : EmphasisState{};
  const auto undo = [&] {
    out.truncate(start);
    if (emphasis != nullptr) *emphasis = before;
  };

  const RewriteOutcome outcome =
      Rewrite(line, stages.escapeAndEmphasis(), emphasis, out, /*findTriggers=*/true, readAhead);
  if (outcome.trigger) {
    undo();
    if (outcome.webWord || HoldsWebWord(line.substr(outcome.webFrom))) {
      // The escaper and the emphasis stage copy such a line unchanged; the link detector keeps
      // its web word in the line, so only the link detector has work here.
      if (stages.links() && stages.utf8()) {
        std::string& linked = stages.scratch();
        linked.clear();
        MakeLink(line, linked);
        AppendAsItIs(linked, stages, out);
      } else if (stages.links()) {
        AppendLink(line, out, outcome.webFrom);
      } else {
        AppendAsItIs(line, stages, out);
      }
    } else if (emphasis != nullptr) {
      // "i>" or "strong>": the escaper copies the line unchanged.
      Rewrite(line, stages.emphasisOnly(), emphasis, out);
    } else {
      AppendAsItIs(line, stages, out);
    }
  } else if (outcome.mayFormWebWord && emphasis != nullptr &&
             HoldsWebWord(out.view().substr(start))) {
    // Entity replacements spelled a web word, so the emphasis stage copies the escaped line as it
    // is. (The elements written in place of markers neither make nor break such a word.)
    undo();
    Rewrite(line, stages.escapeOnly(), nullptr, out);
  }
  out.appendLiteral("</p>\r\n");
  sink.drainIfFull();
}

}  // namespace quillpress
