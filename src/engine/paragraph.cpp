#include "engine/paragraph.h"

#include "engine/link.h"
#include "engine/stages.h"
#include "engine/trigger_words.h"

namespace quillpress {

LineStages::LineStages(bool links, const EntityList* entities, bool markers, EmphasisState& state,
                       bool utf8)
    : links_(links),
      entities_(entities),
      markers_(markers),
      state_(&state),
      utf8_(utf8),
      escapeAndEmphasis_(entities, true, markers, utf8),
      escapeOnly_(entities, true, false, utf8) {}

LineStages::LineStages(bool links, const EntityList* entities, EmphasisState* emphasis, bool utf8)
    : LineStages(links, entities, emphasis != nullptr, ownState_, utf8) {
  if (emphasis != nullptr) state_ = emphasis;
}

void AppendReopening(const EmphasisState& state, OutputBuffer& out) {
  std::string tags;
  rules::WriteReopening(state, tags);
  out.append(tags);
}

void AppendClosing(const EmphasisState& state, OutputBuffer& out) {
  std::string tags;
  rules::WriteClosing(state, tags);
  out.append(tags);
}

namespace {

// Whether the line holds a hand-written tag.
bool HoldsTag(std::string_view line) {
  for (std::size_t at = line.find('<'); at != std::string_view::npos; at = line.find('<', at + 1)) {
    if (rules::TagAt(line, at)) return true;
  }
  return false;
}

// Whether a web line's rewrite, stopped at its web word, wrote the bytes before it as the line's
// own rules do: no tag in the line, no entity that may take the web word apart, no marker (nor
// an entity's markup) before it: no "<" in what it wrote.
bool KeepsWhatWasWritten(std::string_view line, const LineStages& stages, const OutputBuffer& out,
                         std::size_t start, const RewriteOutcome& outcome) {
  const EntityList* const entities = stages.entities();
  if (entities != nullptr && entities->replacesWebLetters()) return false;
  const char* const from = out.view().data() + start;
  if (outcome.resume < from) return false;
  const std::string_view written(from, static_cast<std::size_t>(outcome.resume - from));
  return written.find('<') == std::string_view::npos && !HoldsTag(line.substr(outcome.webFrom));
}

}  // namespace

void AppendOtherLine(std::string_view line, const LineStages& stages, OutputBuffer& out,
                     std::size_t wordsFrom, bool readAhead) {
  const EntityList* const entities = stages.entities();
  if (HoldsTag(line) || (entities != nullptr && entities->replacesWebLetters())) {
    // Hand-written tags, or web words that entities may take apart: rare enough for the rules
    // themselves.
    std::string& written = stages.scratch();
    written.clear();
    rules::WriteLineByRules(line, stages.switches(), stages.state(), written);
    out.append(written);
    return;
  }
  // A web line: escaped, its markers left alone, its link made.
  AppendEscapedLink(line, stages, out, wordsFrom, readAhead);
}

void AppendChangedParagraph(std::string_view line, const LineStages& stages, ParagraphSink& sink,
                            bool readAhead) {
  OutputBuffer& out = sink.buffer();
  out.appendLiteral("<p>");
  EmphasisState& state = stages.state();
  if (stages.elementsOpen()) AppendReopening(state, out);
  const std::size_t start = out.size();
  const EmphasisState before = state;
  const auto undo = [&] {
    out.truncate(start);
    state = before;
  };

  const RewriteOutcome outcome =
      Rewrite(line, stages.escapeAndEmphasis(), &state, out, /*findTriggers=*/true, readAhead);
  if (outcome.trigger) {
    if (outcome.webWord && KeepsWhatWasWritten(line, stages, out, start, outcome)) {
      // A web line whose bytes before the web word hold no marker: what the rewrite wrote of
      // them is what the escaper writes.
      out.advanceTo(outcome.resume);
      AppendEscapedLink(line, stages, out, outcome.webFrom, readAhead, outcome.webFrom);
    } else {
      undo();
      AppendOtherLine(line, stages, out, outcome.webWord ? outcome.webFrom : 0, readAhead);
    }
  } else if (outcome.mayFormWebWord && stages.markers() && HoldsWebWord(out.view().substr(start))) {
    // Entity replacements spelled a web word, so the markers are left alone. (The elements
    // written in place of markers neither make nor break such a word.)
    undo();
    Rewrite(line, stages.escapeOnly(), nullptr, out);
  }
  if (stages.elementsOpen()) AppendClosing(state, out);
  out.appendLiteral("</p>\r\n");
  sink.drainIfFull();
}

}  // namespace quillpress
