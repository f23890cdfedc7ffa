#include "engine/paragraph.h"

#include "engine/stages.h"
#include "engine/trigger_words.h"

namespace quillpress {

LineStages::LineStages(bool links, const EntityList* entities, EmphasisState* emphasis)
    : links_(links),
      entities_(entities),
      emphasis_(emphasis),
      escapeAndEmphasis_(entities, true, emphasis != nullptr),
      escapeOnly_(entities, true, false) {}

void AppendParagraph(std::string_view line, const LineStages& stages, ParagraphSink& sink) {
  std::string& out = sink.buffer();
  out.append("<p>");
  const std::size_t start = out.size();
  EmphasisState* const emphasis = stages.emphasis();
  const EmphasisState before = emphasis != nullptr ? *emphasis : EmphasisState{};
  const auto undo = [&] {
    out.resize(start);
    if (emphasis != nullptr) *emphasis = before;
  };

  const RewriteOutcome outcome =
      Rewrite(line, stages.escapeAndEmphasis(), emphasis, out, /*findTriggers=*/true);
  if (outcome.trigger) {
    undo();
    if (HoldsWebWord(line)) {
      // The escaper and the emphasis stage copy such a line unchanged; the link detector keeps
      // its web word in the line, so only the link detector has work here.
      if (stages.links()) {
        MakeLink(line, out);
      } else {
        out.append(line);
      }
    } else if (emphasis != nullptr) {
      // "i>" or "strong>": the escaper copies the line unchanged.
      Rewrite(line, RewriteTable::EmphasisOnly(), emphasis, out);
    } else {
      out.append(line);
    }
  } else if (outcome.mayFormWebWord && emphasis != nullptr &&
             HoldsWebWord(std::string_view(out).substr(start))) {
    // Entity replacements spelled a web word, so the emphasis stage copies the escaped line as it
    // is. (The elements written in place of markers neither make nor break such a word.)
    undo();
    Rewrite(line, stages.escapeOnly(), nullptr, out);
  }
  out.append("</p>\r\n");
  sink.drain();
}

}  // namespace quillpress
