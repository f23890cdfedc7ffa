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

namespace {

// A paragraph's start and end for each state (RewriteTable::IndexOf), written by the rules once:
// "<p>" and the tags that open the open elements again, the tags that close them and "</p>" CR
// LF. Each fits two moves of 16 bytes.
struct ParagraphTags {
  struct Tags {
    char text[32] = {};
    std::size_t size = 0;
  };
  std::array<Tags, RewriteTable::kStateMask + 1> start;
  std::array<Tags, RewriteTable::kStateMask + 1> end;
};

ParagraphTags MakeParagraphTags() {
  ParagraphTags made;
  const auto keep = [](const std::string& tags, ParagraphTags::Tags& into) {
    tags.copy(into.text, sizeof into.text);
    into.size = tags.size();
  };
  for (unsigned index = 0; index <= RewriteTable::kStateMask; ++index) {
    const EmphasisState state = RewriteTable::StateOf(index);
    std::string tags = "<p>";
    rules::WriteReopening(state, tags);
    keep(tags, made.start[index]);
    tags.clear();
    rules::WriteClosing(state, tags);
    tags += "</p>\r\n";
    keep(tags, made.end[index]);
  }
  return made;
}

const ParagraphTags kParagraphTags = MakeParagraphTags();

char* WriteTags(char* to, const ParagraphTags::Tags& tags) {
  std::memcpy(to, tags.text, sizeof tags.text);
  return to + tags.size;
}

void AppendTags(const ParagraphTags::Tags& tags, OutputBuffer& out) {
  char* const to = out.room(sizeof tags.text);
  out.advance(static_cast<std::size_t>(WriteTags(to, tags) - to));
}

// AppendParagraphStart and AppendParagraphEnd inline; the usual paragraph has no element open.
[[gnu::always_inline]] inline void AppendStart(const EmphasisState& state, OutputBuffer& out) {
  if (state.italicOpen || state.boldOpen) {
    AppendTags(kParagraphTags.start[RewriteTable::IndexOf(state)], out);
  } else {
    out.appendLiteral("<p>");
  }
}
// The same for the state of index `index` (RewriteTable::IndexOf).
[[gnu::always_inline]] inline void AppendEndOf(unsigned index, OutputBuffer& out) {
  if ((index & 3) != 0) {
    AppendTags(kParagraphTags.end[index], out);
  } else {
    out.appendLiteral("</p>\r\n");
  }
}
[[gnu::always_inline]] inline void AppendEnd(const EmphasisState& state, OutputBuffer& out) {
  AppendEndOf(RewriteTable::IndexOf(state), out);
}

}  // namespace

char* WriteOpenPlainParagraph(char* to, std::string_view line, const EmphasisState& state) {
  const unsigned index = RewriteTable::IndexOf(state);
  to = WriteTags(to, kParagraphTags.start[index]);
  std::memcpy(to, line.data(), kPlainLineMost);
  return WriteTags(to + line.size(), kParagraphTags.end[index]);
}

void AppendParagraphStart(const EmphasisState& state, OutputBuffer& out) {
  AppendStart(state, out);
}

void AppendParagraphEnd(const EmphasisState& state, OutputBuffer& out) {
  AppendEnd(state, out);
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
  EmphasisState& state = stages.state();
  AppendStart(state, out);
  const std::size_t start = out.size();
  const EmphasisState before = state;
  const auto undo = [&] {
    out.truncate(start);
    state = before;
  };

  const RewriteOutcome outcome =
      Rewrite(line, stages.escapeAndEmphasis(), &state, out, /*findTriggers=*/true, readAhead);
  // The open elements now, as the rewrite left them unless what follows changes them.
  unsigned after = outcome.stateAfter;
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
    after = RewriteTable::IndexOf(state);
  } else if (outcome.mayFormWebWord && stages.markers() && HoldsWebWord(out.view().substr(start))) {
    // Entity replacements spelled a web word, so the markers are left alone. (The elements
    // written in place of markers neither make nor break such a word.)
    undo();
    Rewrite(line, stages.escapeOnly(), nullptr, out);
    after = RewriteTable::IndexOf(state);
  }
  AppendEndOf(after, out);
  sink.drainIfFull();
}

}  // namespace quillpress
