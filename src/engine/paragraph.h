#pragma once

#include <string>
#include <string_view>

#include "engine/entity_list.h"
#include "engine/rewrite.h"

namespace quillpress {

// The per-line stages switched on for one job, with the tables they share.
class LineStages {
 public:
  // `entities` null: entities off; `emphasis` null: emphasis off, else the open elements.
  // `utf8`: the text is UTF-8, and its characters above U+007F become references (RewriteTable).
  LineStages(bool links, const EntityList* entities, EmphasisState* emphasis, bool utf8 = false);

  bool links() const { return links_; }
  const EntityList* entities() const { return entities_; }
  EmphasisState* emphasis() const { return emphasis_; }
  // The escaper and, when on, the emphasis stage, as one table; the escaper alone.
  const RewriteTable& escapeAndEmphasis() const { return escapeAndEmphasis_; }
  const RewriteTable& escapeOnly() const { return escapeOnly_; }
  bool utf8() const { return utf8_; }
  // What a line that the escaper copies as it is goes through: nothing for bytes, the references
  // of its characters above U+007F for UTF-8; and with the emphasis stage.
  const RewriteTable& copyTable() const { return RewriteTable::NonAsciiOnly(); }
  const RewriteTable& emphasisOnly() const { return RewriteTable::EmphasisOnly(utf8_); }
  // Room for a line's link before its characters become references.
  std::string& scratch() const { return scratch_; }

 private:
  bool links_;
  const EntityList* entities_;
  EmphasisState* emphasis_;
  bool utf8_;
  RewriteTable escapeAndEmphasis_;
  RewriteTable escapeOnly_;
  mutable std::string scratch_;
};

// Where paragraphs go: a buffer to append to, drained by the owner whenever it likes.
class ParagraphSink {
 public:
  virtual ~ParagraphSink() = default;
  virtual std::string& buffer() = 0;
  // Called after each paragraph, and between the pieces of a long one.
  virtual void drain() = 0;
  // Writes paragraphs made elsewhere, after those in the buffer.
  virtual void write(std::string_view paragraphs) {
    buffer().append(paragraphs);
    drain();
  }
};

// Appends "<p>", the line after the link detector, the escaper and the emphasis stage (as far as
// `stages` switches them on), and "</p>" CR LF to `sink`, then drains it.
//
// The stages run as one pass over the line that escapes and marks emphasis, after a quicker one
// that looks for the trigger words; a line that holds one gets what the trigger word asks instead.
void AppendParagraph(std::string_view line, const LineStages& stages, ParagraphSink& sink);

}  // namespace quillpress
