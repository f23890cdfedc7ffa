#include "engine/paragraph.h"

#include <array>
#include <cstring>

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

namespace {

// The tags that open the open elements again after "<p>" and close them before "</p>", for each
// state (RewriteTable::IndexOf), written by the rules once; each fits one move of 16 bytes.
struct ParagraphTags {
  struct Tags {
    char text[16] = {};
    std::size_t size = 0;
  };
  std::array<Tags, RewriteTable::kStateMask + 1> reopening;
  std::array<Tags, RewriteTable::kStateMask + 1> closing;
};

ParagraphTags MakeParagraphTags() {
  ParagraphTags made;
  const auto keep = [](const std::string& tags, ParagraphTags::Tags& into) {
    tags.copy(into.text, sizeof into.text);
    into.size = tags.size();
  };
  for (unsigned index = 0; index <= RewriteTable::kStateMask; ++index) {
    const EmphasisState state = RewriteTable::StateOf(index);
    std::string tags;
    rules::WriteReopening(state, tags);
    keep(tags, made.reopening[index]);
    tags.clear();
    rules::WriteClosing(state, tags);
    keep(tags, made.closing[index]);
  }
  return made;
}

const ParagraphTags kParagraphTags = MakeParagraphTags();

void AppendTags(const ParagraphTags::Tags& tags, OutputBuffer& out) {
  std::memcpy(out.room(sizeof tags.text), tags.text, sizeof tags.text);
  out.advance(tags.size);
}

}  // namespace

char* WriteOpenPlainParagraph(char* to, std::string_view line, const EmphasisState& state) {
  const unsigned index = RewriteTable::IndexOf(state);
  const ParagraphTags::Tags& reopening = kParagraphTags.reopening[index];
  const ParagraphTags::Tags& closing = kParagraphTags.closing[index];
  std::memcpy(to, "<p>", 4);
  to += 3;
  std::memcpy(to, reopening.text, sizeof reopening.text);
  to += reopening.size;
  std::memcpy(to, line.data(), kPlainLineMost);
  to += line.size();
  std::memcpy(to, closing.text, sizeof closing.text);
  to += closing.size;
  std::memcpy(to, "</p>\r\n", 6);
  return to + 6;
}

void AppendReopening(const EmphasisState& state, OutputBuffer& out) {
  AppendTags(kParagraphTags.reopening[RewriteTable::IndexOf(state)], out);
}

void AppendClosing(const EmphasisState& state, OutputBuffer& out) {
  AppendTags(kParagraphTags.closing[RewriteTable::IndexOf(state)], out);
}

namespace {

// Whether a web line's rewrite, stopped at its web word, wrote the bytes before it as the line's
// own rules do (the line holds no tag, no entity may take the web word apart): no marker (nor
// an entity's markup) before it: no "<" in what it wrote.
bool KeepsWhatWasWritten(const OutputBuffer& out, std::size_t start,
                         const RewriteOutcome& outcome) {
  const char* const from = out.view().data() + start;
  if (outcome.resume < from) return false;
  return std::memchr(from, '<', static_cast<std::size_t>(outcome.resume - from)) == nullptr;
}

}  // namespace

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
    const EntityList* const entities = stages.entities();
    bool written = false;
    if (outcome.webWord && (entities == nullptr || !entities->replacesWebLetters())) {
      // A web line, unless a tag follows: escaped, its markers left alone, its link made. No tag
      // stands before the web word that the rewrite stopped at. When the bytes before it hold no
      // marker, what the rewrite wrote of them is what the escaper writes.
      std::size_t escapedUpTo = 0;
      if (KeepsWhatWasWritten(out, start, outcome)) {
        out.advanceTo(outcome.resume);
        escapedUpTo = outcome.webFrom;
      } else {
        undo();
      }
      written = AppendEscapedLink(line, stages, out, outcome.webFrom, readAhead, escapedUpTo);
    }
    if (!written) {
      // Hand-written tags, or web words that entities may take apart: rare enough for the rules
      // themselves.
      undo();
      std::string& byRules = stages.scratch();
      byRules.clear();
      rules::WriteLineByRules(line, stages.switches(), state, byRules);
      out.append(byRules);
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
