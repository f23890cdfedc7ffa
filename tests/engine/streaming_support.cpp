#include "streaming_support.h"

#include <algorithm>
#include <memory>

#include "base/input_file.h"
#include "base/line_list.h"
#include "base/line_reader.h"
#include "engine/blocks.h"
#include "engine/body.h"
#include "engine/logical_lines.h"
#include "engine/stages.h"

namespace quillpress::testing {

void CollectingSink::drain() {
  largestBuffer = std::max(largestBuffer, buffer_.size());
  written += buffer_;
  buffer_.clear();
}

Body ComposedBody(std::string_view text, const BodyOptions& options, EmphasisState& emphasis) {
  LineList lines = LineList::FromText(text);
  if (options.join) lines = JoinLines(std::move(lines), options.minLength);
  Body body;
  body.lines = lines.size();
  for (std::string_view line : lines) {
    if (line.empty()) continue;
    std::string text1 = options.links ? MakeLink(line) : std::string(line);
    std::string text2 = EscapeLine(text1, options.entities);
    std::string text3;
    if (options.emphasis) {
      MarkEmphasis(text2, emphasis, text3);
    } else {
      text3 = text2;
    }
    body.paragraphs += "<p>" + text3 + "</p>\r\n";
  }
  return body;
}

Body StreamedBody(std::string_view text, const BodyOptions& options, EmphasisState& emphasis,
                  std::size_t bufferSize, bool inBlocks) {
  MemorySource source(text, inBlocks);
  LineReader reader(source, bufferSize);
  Body body;
  LogicalLines counting(reader, options.join, options.minLength, bufferSize);
  body.lines = counting.count();
  LogicalLines lines(reader, options.join, options.minLength, bufferSize);
  const LineStages stages(options.links, options.entities, options.emphasis ? &emphasis : nullptr);
  CollectingSink sink;
  std::uint64_t next = 0;
  const auto beforeLine = [&](std::uint64_t i) {
    body.linesInOrder = body.linesInOrder && i == next++;
    return true;
  };
  if (inBlocks) {
    const std::unique_ptr<ByteSource> twin = source.twin();
    WriteBodyInBlocks(lines, stages, source, *twin, 0, text.size(),
                      std::max<std::size_t>(1, bufferSize / 2), sink, beforeLine);
  } else {
    lines.rewind();
    WriteBody(lines, stages, source, sink, beforeLine);
  }
  sink.drain();
  body.linesInOrder = body.linesInOrder && next == body.lines;
  body.paragraphs = sink.written;
  body.largestBuffer = sink.largestBuffer;
  return body;
}

}  // namespace quillpress::testing
