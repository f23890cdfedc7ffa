#include "streaming_support.h"

#include <algorithm>

#include "base/input_file.h"
#include "base/line_list.h"
#include "base/line_reader.h"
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
                  std::size_t bufferSize) {
  MemorySource source(text);
  LineReader reader(source, bufferSize);
  Body body;
  LogicalLines counting(reader, options.join, options.minLength, bufferSize);
  body.lines = counting.count();
  LogicalLines lines(reader, options.join, options.minLength, bufferSize);
  lines.rewind();
  const LineStages stages(options.links, options.entities, options.emphasis ? &emphasis : nullptr);
  CollectingSink sink;
  WriteBody(lines, stages, source, sink, [](std::uint64_t) { return true; });
  body.paragraphs = sink.written;
  body.largestBuffer = sink.largestBuffer;
  return body;
}

}  // namespace quillpress::testing
