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
// Lines shorter than this come in runs worth taking together (LogicalLines::takeWholeLines).
constexpr std::size_t kShortLine = 64;

template <typename Progress>
bool WriteBody(LogicalLines& lines, const LineStages& stages, ByteSource& source,
               ParagraphSink& sink, Progress& progress) {
  // Whether the lines that come next may be short lines of their own: after such a line, not
  // after a joined or a longer one, whose neighbours seldom are.
  bool shortLines = true;
  for (std::uint64_t i = 0;;) {
    // Runs of empty lines are the one shape of text where the cost per line matters most: they
    // are passed over in blocks, up to the next line that progress wants to hear of.
    if (const std::uint64_t quiet = progress.linesBefore(i); quiet > 0) {
      if (const std::uint64_t empty = lines.skipEmptyLines(quiet); empty > 0) {
        i += empty;
        continue;
      }
      // Then the lines of their own in the bytes read, one after another, without a report
      // between them: the per-line path at its shortest.
      bool stopped = false;
      const std::uint64_t taken =
          !shortLines ? 0 : lines.takeWholeLines(quiet, [&](std::string_view line) {
            if (!progress.at(i)) {
              stopped = true;
              return false;
            }
            if (!line.empty()) AppendParagraph(line, stages, sink, lines.readAhead());
            ++i;
            return true;
          });
      if (stopped) return false;
      if (taken > 0) continue;
    }
    std::string_view line;
    const LogicalLines::Kind kind = lines.next(line);
    if (kind == LogicalLines::Kind::kEnd) return true;
    if (!progress.at(i)) return false;
    shortLines = kind == LogicalLines::Kind::kWhole && line.size() < kShortLine;
    if (kind == LogicalLines::Kind::kLong) {
      AppendLongParagraph(lines, stages, source, sink);
    } else if (!line.empty()) {
      AppendParagraph(line, stages, sink, lines.readAhead());
    }
    ++i;
  }
}

}  // namespace quillpress
