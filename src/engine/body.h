#pragma once

#include <cstdint>
#include <string_view>

#include "base/input_file.h"
#include "engine/logical_lines.h"
#include "engine/long_line.h"
#include "engine/paragraph.h"

namespace quillpress {

// Writes the paragraph of every non-empty line of `lines` to `sink`: the document's body.
//
// `progress` is told of the lines as they go: progress.linesBefore(i) says how many lines from
// line i (counting from 0, empty lines included) may pass without a word, and progress.at(i) is
// called before line i when that many have passed, and before every non-empty line; when it
// answers false the body stops there and WriteBody returns false.
template <typename Progress>
bool WriteBody(LogicalLines& lines, const LineStages& stages, ByteSource& source,
               ParagraphSink& sink, Progress& progress) {
  for (std::uint64_t i = 0;;) {
    // Runs of empty lines are the one shape of text where the cost per line matters most: they
    // are passed over in blocks, up to the next line that progress wants to hear of.
    if (const std::uint64_t quiet = progress.linesBefore(i); quiet > 0) {
      if (const std::uint64_t empty = lines.skipEmptyLines(quiet); empty > 0) {
        i += empty;
        continue;
      }
    }
    std::string_view line;
    const LogicalLines::Kind kind = lines.next(line);
    if (kind == LogicalLines::Kind::kEnd) return true;
    if (!progress.at(i)) return false;
    if (kind == LogicalLines::Kind::kLong) {
      AppendLongParagraph(lines, stages, source, sink);
    } else if (!line.empty()) {
      AppendParagraph(line, stages, sink, lines.readAhead());
    }
    ++i;
  }
}

}  // namespace quillpress
