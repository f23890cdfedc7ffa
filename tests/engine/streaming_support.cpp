/*
 * Builds a document body in two ways so that the results can be compared. One path holds all lines
 * in memory and applies the rules line by line; the other reads through a small buffer twice and
 * collects the output in a sink. Both carry the caller's emphasis state from line to line and
 * leave it changed.
 */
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
  // Measured before the clear, which would lose the size.
  largestBuffer = std::max(largestBuffer, buffer().size());
  written += buffer().view();
  buffer().clear();
}

namespace {

// Progress that wants to hear of every `step`th line, and checks that it does, in order.
class CheckingProgress {
 public:
  explicit CheckingProgress(std::uint64_t step) : step_(step) {}
  std::uint64_t linesBefore(std::uint64_t i) const { return next_ > i ? next_ - i : 0; }
  bool at(std::uint64_t i) {
    inOrder_ = inOrder_ && (i >= seen_) && i <= next_;
    seen_ = i + 1;
    if (i >= next_) next_ = i + step_;
    return true;
  }
  bool goOn() {
    // Passes line seen_ without its number, so it must come before the wanted line, which has to
    // go through at().
    inOrder_ = inOrder_ && seen_ < next_;
    ++seen_;
    return true;
  }
  bool inOrder() const { return inOrder_; }

 private:
  std::uint64_t step_;
  std::uint64_t next_ = 0;
  std::uint64_t seen_ = 0;
  bool inOrder_ = true;
};

}  // namespace

Body ComposedBody(std::string_view text, const BodyOptions& options, EmphasisState& emphasis) {
  LineList lines = LineList::FromText(text);
  if (options.join) lines = JoinLines(std::move(lines), options.minLength);
  Body body;
  // Counts empty lines too, though they give no paragraph.
  body.lines = lines.size();
  for (std::string_view line : lines) {
    if (line.empty()) continue;
    rules::WriteParagraphByRules(line,
                                 {options.links, options.entities, options.emphasis, options.utf8},
                                 emphasis, body.paragraphs);
  }
  return body;
}

Body StreamedBody(std::string_view text, const BodyOptions& options, EmphasisState& emphasis,
                  std::size_t bufferSize, std::uint64_t progressStep) {
  MemorySource source(text);
  LineReader reader(source, bufferSize);
  Body body;
  LogicalLines counting(reader, options.join, options.minLength, bufferSize);
  body.lines = counting.count();
  LogicalLines lines(reader, options.join, options.minLength, bufferSize);
  const LineStages stages(options.links, options.entities, options.emphasis, emphasis,
                          options.utf8);
  CollectingSink sink;
  CheckingProgress progress(progressStep);
  // Counting has already used the shared reader, so writing must start over.
  lines.rewind();
  WriteBody(lines, stages, source, sink, progress);
  // Collects what is still buffered before the results are read.
  sink.drain();
  body.linesInOrder = progress.inOrder();
  body.paragraphs = sink.written;
  body.largestBuffer = sink.largestBuffer;
  return body;
}

}  // namespace quillpress::testing
