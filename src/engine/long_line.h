#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/input_file.h"
#include "engine/link.h"
#include "engine/logical_lines.h"
#include "engine/paragraph.h"

namespace quillpress {

// What the stages must know of a whole line before they write its first byte, gathered from its
// pieces in order. Small, whatever the line's length.
struct LongLineFacts {
  bool webWord = false;  // "http" or "www", any case
  bool tag = false;      // a hand-written tag
  // Whether the escaped line holds a web word, where entities may make or break one (looked for
  // only with entities and markers both on: escapedLooked).
  bool escapedLooked = false;
  bool escapedWebWord = false;
  // The link detector's address (found only with links on; none when it is longer than
  // rules::kLongestAddress).
  LinkFinder::Link link;
};

// Gathers LongLineFacts from a line's pieces. Words that straddle two pieces are found through
// the last few bytes of the piece before.
class LongLineScanner {
 public:
  explicit LongLineScanner(const LineStages& stages);
  // `sourceOffset` is where `bytes` start in the source (LinkFinder::kNoOffset for a joining
  // space).
  void feed(std::string_view bytes, std::uint64_t sourceOffset);
  LongLineFacts finish() const;

 private:
  const LineStages& stages_;
  LongLineFacts facts_;
  LinkFinder links_;
  std::uint64_t size_ = 0;  // the line's bytes so far
  // The line's last bytes so far: trigger words that straddle two pieces.
  std::string tail_;
  std::string escapedTail_;
  OutputBuffer scratch_;
  PieceRewriter escaping_;
};

// Appends the paragraph of the long line that `lines` has just announced: reads it once for its
// facts and once more to write it, a piece at a time, draining `sink` after each. The link's
// address, which the paragraph holds twice, is read a second time from `source`.
void AppendLongParagraph(LogicalLines& lines, const LineStages& stages, ByteSource& source,
                         ParagraphSink& sink);

}  // namespace quillpress
