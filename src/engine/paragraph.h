#pragma once

#include <string>
#include <string_view>

#include "engine/entity_list.h"

namespace quillpress {

// The per-line stages switched on for one job.
struct LineStages {
  bool links = false;
  bool emphasis = false;
  const EntityList* entities = nullptr;  // null: entities off
};

// Where paragraphs go: a buffer to append to, drained by the owner whenever it likes.
class ParagraphSink {
 public:
  virtual ~ParagraphSink() = default;
  virtual std::string& buffer() = 0;
  // Called after each paragraph, and between the segments of a very long one.
  virtual void drain() = 0;
};

// Appends "<p>", the line after the link detector, the escaper and the emphasis stage (as far as
// `stages` switches them on), and "</p>" CR LF to `sink`. `scratch` is reused from line to line.
// A line of several megabytes is worked through in segments, so memory does not grow with it.
void AppendParagraph(std::string_view line, const LineStages& stages, std::string& scratch,
                     ParagraphSink& sink);

}  // namespace quillpress
