#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/entity_list.h"
#include "engine/output_buffer.h"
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
  bool utf8 = false;  // the text is UTF-8
};

// A document body, with the number of lines (after joining) it was made from.
struct Body {
  std::string paragraphs;
  std::uint64_t lines = 0;
  std::size_t largestBuffer = 0;  // the most the sink ever held at once
  // The body told progress of its lines in order, and of every line that progress asked for.
  bool linesInOrder = true;
};

// The body as the rules define it, the plain way: the whole text as a line list, joined, then
// every non-empty line written by rules::WriteParagraphByRules (which uses no table of the fast
// path).
Body ComposedBody(std::string_view text, const BodyOptions& options, EmphasisState& emphasis);

// The body as the job streams it: the text read through a buffer of `bufferSize` bytes, once to
// count the lines and once to write them, with progress wanting to hear of every `progressStep`th
// line.
Body StreamedBody(std::string_view text, const BodyOptions& options, EmphasisState& emphasis,
                  std::size_t bufferSize, std::uint64_t progressStep = 3);

// Collects what paragraphs write, draining the buffer after every paragraph as a file would, and
// remembers the largest the buffer ever got.
class CollectingSink : public ParagraphSink {
 public:
  CollectingSink() : ParagraphSink(0) {}
  std::string written;
  std::size_t largestBuffer = 0;

  void drain() override;
};

}  // namespace quillpress::testing
