#include "engine/blocks.h"

#include <algorithm>

#include "base/line_breaks.h"
#include "base/line_reader.h"
#include "engine/stages.h"

namespace quillpress {

std::uint64_t BlockCutter::endNear(std::uint64_t target) {
  // A line end near `target` is looked for this far at most, a window at a time.
  constexpr std::size_t kWindow = std::size_t{64} << 10;
  constexpr std::uint64_t kFarthest = std::uint64_t{8} << 20;
  if (target >= size_) return size_;
  window_.resize(kWindow);
  const auto* const bytes = reinterpret_cast<const unsigned char*>(window_.data());

  // The line being read is known once a break before it was seen (the first one, which starts
  // before `target`, cannot be judged).
  bool lineKnown = false;
  std::uint64_t lineStart = 0;
  int lastByte = -1;         // the last byte of the window before
  bool crAtEnd = false;      // the window before ended with a CR: an LF may complete its break
  bool endsAfterCr = false;  // and that break ends a joined line
  for (std::uint64_t at = target; at < size_ && at - target < kFarthest;) {
    const auto got = static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, size_ - at));
    source_.readAt(at, window_.data(), got);
    std::size_t from = 0;
    if (crAtEnd) {
      crAtEnd = false;
      from = bytes[0] == '\n' ? 1 : 0;
      if (endsAfterCr) return at + from;
      lineKnown = true;
      lineStart = at + from;
    }
    BreakFinder breaks(window_.data(), got);
    for (std::size_t b = breaks.find(from); b < got; b = breaks.find(from)) {
      bool ends = !join_;
      if (join_ && lineKnown) {
        const std::uint64_t length = at + b - lineStart;
        const int last = length == 0 ? -1 : b > 0 ? bytes[b - 1] : lastByte;
        ends = !ContinuesParagraph(length, last, minLineLength_);
      }
      // The next line starts past the break, and past the LF of a CR LF.
      from = b + 1;
      if (bytes[b] == '\r') {
        if (from == got) {
          crAtEnd = true;
          endsAfterCr = ends;
          break;
        }
        if (bytes[from] == '\n') ++from;
      }
      if (ends) return at + from;
      lineKnown = true;
      lineStart = at + from;
    }
    lastByte = bytes[got - 1];
    at += got;
  }
  return size_;
}

BlockAhead::BlockAhead(ByteSource& source, const LineStages& stages, const LineLayout& layout,
                       std::uint64_t begin, std::uint64_t end, std::string& paragraphs)
    : jobStages_(stages), paragraphs_(paragraphs) {
  if (stages.emphasis() != nullptr) result_.before = *stages.emphasis();
  thread_ = std::thread([this, &source, layout, begin, end] { run(source, layout, begin, end); });
}

BlockAhead::~BlockAhead() {
  stop_.store(true, std::memory_order_relaxed);
  if (thread_.joinable()) thread_.join();
}

const BlockAhead::Result& BlockAhead::wait() {
  if (thread_.joinable()) thread_.join();
  if (error_) std::rethrow_exception(error_);
  return result_;
}

namespace {

// Paragraphs kept in memory: drained by whoever takes them.
class MemorySink : public ParagraphSink {
 public:
  explicit MemorySink(std::string& paragraphs) : paragraphs_(paragraphs) {}
  std::string& buffer() override { return paragraphs_; }
  void drain() override {}

 private:
  std::string& paragraphs_;
};

}  // namespace

void BlockAhead::run(ByteSource& source, const LineLayout& layout, std::uint64_t begin,
                     std::uint64_t end) {
  try {
    paragraphs_.clear();
    EmphasisState emphasis = result_.before;
    const LineStages stages(jobStages_.links(), jobStages_.entities(),
                            jobStages_.emphasis() != nullptr ? &emphasis : nullptr,
                            jobStages_.utf8());
    LineReader reader(source, layout.capacity);
    LogicalLines lines(reader, layout.join, layout.minLineLength, layout.wholeLimit);
    lines.rewind(begin, end);
    MemorySink sink(paragraphs_);
    std::uint64_t seen = 0;
    WriteBody(lines, stages, source, sink, [&](std::uint64_t i) {
      seen = i + 1;
      return !stop_.load(std::memory_order_relaxed);
    });
    result_.lines = seen;
    result_.after = emphasis;
  } catch (...) {
    error_ = std::current_exception();
  }
}

}  // namespace quillpress
