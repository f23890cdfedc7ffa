#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "engine/entity_list.h"
#include "engine/output_buffer.h"
#include "engine/rewrite.h"

namespace quillpress {

// The per-line stages switched on for one job, with the tables they share.
class LineStages {
 public:
  // `entities` null: entities off; `markers`: underscores and asterisks mark emphasis. `state`:
  // the open elements, which hand-written tags change whatever `markers` says. `utf8`: the text
  // is UTF-8, and its characters above U+007F become references (RewriteTable).
  LineStages(bool links, const EntityList* entities, bool markers, EmphasisState& state,
             bool utf8 = false);

  bool links() const { return links_; }
  const EntityList* entities() const { return entities_; }
  bool markers() const { return markers_; }
  EmphasisState& state() const { return *state_; }
  // Whether an element is open: its paragraph opens it again after "<p>".
  bool elementsOpen() const { return state_->italicOpen || state_->boldOpen; }
  // The escaper and, when on, the emphasis stage, as one table; the escaper alone; what a link's
  // address gets (the escaper without entities).
  const RewriteTable& escapeAndEmphasis() const { return escapeAndEmphasis_; }
  const RewriteTable& escapeOnly() const { return escapeOnly_; }
  const RewriteTable& address() const { return RewriteTable::Plain(utf8_); }
  bool utf8() const { return utf8_; }
  rules::LineSwitches switches() const { return {links_, entities_, markers_, utf8_}; }
  // Room for a line written by the rules themselves.
  std::string& scratch() const { return scratch_; }

 private:
  bool links_;
  const EntityList* entities_;
  bool markers_;
  EmphasisState* state_;
  bool utf8_;
  RewriteTable escapeAndEmphasis_;
  RewriteTable escapeOnly_;
  mutable std::string scratch_;
};

// Appends "<p>" and the open elements' tags after it; the open elements' closing tags and
// "</p>" CR LF.
void AppendParagraphStart(const EmphasisState& state, OutputBuffer& out);
void AppendParagraphEnd(const EmphasisState& state, OutputBuffer& out);

// Appends "<p>", the line after the link detector, the escaper and the emphasis stage (as far as
// `stages` switches them on), and "</p>" CR LF to `sink`, and drains it when it is full.
//
// The stages run as one pass over the line that escapes, marks emphasis and looks for the trigger
// words; a line that holds one goes on by AppendEscapedLink or is written by the rules.
// `readAhead`: bytes past the line may be loaded (see Rewrite).
void AppendParagraph(std::string_view line, const LineStages& stages, ParagraphSink& sink,
                     bool readAhead = false);
// AppendParagraph for any line but a short one that no stage changes.
void AppendChangedParagraph(std::string_view line, const LineStages& stages, ParagraphSink& sink,
                            bool readAhead);

// The longest line that a plain paragraph holds (one move of sixteen bytes copies it), and the
// room that writing one takes.
constexpr std::size_t kPlainLineMost = 16;
constexpr std::size_t kPlainParagraphRoom = 3 + kPlainLineMost + 8;

// Writes the paragraph of a line of 1 to kPlainLineMost bytes that no stage changes ("<p>", the
// line, "</p>" CR LF) at `to`, which has kPlainParagraphRoom bytes of room, and returns its end.
// Bytes up to kPlainLineMost past the line's start are read, and the room past the end may be
// written.
[[gnu::always_inline]] inline char* WritePlainParagraph(char* to, std::string_view line) {
  std::memcpy(to, "<p>", 4);
  std::memcpy(to + 3, line.data(), kPlainLineMost);
  std::memcpy(to + 3 + line.size(), "</p>\r\n\0", 8);
  return to + 3 + line.size() + 6;
}

// WritePlainParagraph for a line written while elements are open: "<p>", the tags that open them
// again, the line, the tags that close them, "</p>" CR LF, at `to`, which has
// kOpenPlainParagraphRoom bytes of room: the start and the end are written as 32 bytes each, the
// start's own at most 16.
constexpr std::size_t kOpenPlainParagraphRoom = 16 + kPlainLineMost + 32;
char* WriteOpenPlainParagraph(char* to, std::string_view line, const EmphasisState& state);

// Inline, also into a large loop: the short line's path is a few dozen instructions.
[[gnu::always_inline]] inline void AppendParagraph(std::string_view line, const LineStages& stages,
                                                   ParagraphSink& sink, bool readAhead) {
  const auto* const bytes = reinterpret_cast<const unsigned char*>(line.data());
  if (!readAhead || line.size() > kPlainLineMost || stages.elementsOpen() ||
      !stages.escapeAndEmphasis().leavesAlone(bytes, line.size())) {
    AppendChangedParagraph(line, stages, sink, readAhead);
    return;
  }
  // The usual short line: nothing to change.
  OutputBuffer& out = sink.buffer();
  char* const to = out.room(kPlainParagraphRoom);
  out.advance(static_cast<std::size_t>(WritePlainParagraph(to, line) - to));
  sink.drainIfFull();
}

}  // namespace quillpress
