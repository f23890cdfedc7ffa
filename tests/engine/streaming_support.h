#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/entity_list.h"
#include "engine/paragraph.h"
#include "engine/rewrite.h"

namespace quillpress::testing {

// The options that shape a document's body.
struct BodyOptions {
  bool join = false;
  int minLength = 50;
  bool links = false;
  bool emphasis = false;
  const EntityList* entities = nullptr;
};

// A document body, with the number of lines (after joining) it was made from.
struct Body {
  std::string paragraphs;
  std::uint64_t lines = 0;
  std::size_t largestBuffer = 0;  // the most the sink ever held at once
  bool linesInOrder = true;       // the body was told of every line, in order
};

// The body as the stages compose, the plain way: the whole text as a line list, joined, then
// every non-empty line through the link detector, the escaper and the emphasis stage in turn.
Body ComposedBody(std::string_view text, const BodyOptions& options, EmphasisState& emphasis);

// The body as the job streams it: the text read through a buffer of `bufferSize` bytes, once to
// count the lines and once to write them; `inBlocks`: written in blocks of half a buffer on two
// threads.
Body StreamedBody(std::string_view text, const BodyOptions& options, EmphasisState& emphasis,
                  std::size_t bufferSize, bool inBlocks = false);

// Collects what paragraphs write, draining the buffer as a file would, and remembers the largest
// the buffer ever got.
class CollectingSink : public ParagraphSink {
 public:
  std::string written;
  std::size_t largestBuffer = 0;

  std::string& buffer() override { return buffer_; }
  void drain() override;

 private:
  std::string buffer_;
};

}  // namespace quillpress::testing
