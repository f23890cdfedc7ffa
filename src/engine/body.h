#pragma once

#include <cstdint>
#include <string_view>

#include "base/input_file.h"
#include "engine/logical_lines.h"
#include "engine/long_line.h"
#include "engine/paragraph.h"

namespace quillpress {

// Writes the paragraph of every non-empty line of `lines` to `sink`: the document's body.
// `beforeLine(i)` is called before line i (counting from 0, empty lines included); when it
// answers false the body stops there and WriteBody returns false.
template <typename BeforeLine>
bool WriteBody(LogicalLines& lines, const LineStages& stages, ByteSource& source,
               ParagraphSink& sink, BeforeLine&& beforeLine) {
  for (std::uint64_t i = 0;; ++i) {
    // Runs of empty lines are the one shape of text where the cost per line matters most.
    for (std::uint64_t empty = lines.skipEmptyLines(); empty > 0; --empty) {
      if (!beforeLine(i++)) return false;
    }
    std::string_view line;
    const LogicalLines::Kind kind = lines.next(line);
    if (kind == LogicalLines::Kind::kEnd) return true;
    if (!beforeLine(i)) return false;
    if (kind == LogicalLines::Kind::kLong) {
      AppendLongParagraph(lines, stages, source, sink);
    } else if (!line.empty()) {
      AppendParagraph(line, stages, sink);
    }
  }
}

}  // namespace quillpress
