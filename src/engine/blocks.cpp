#include "engine/blocks.h"

#include <algorithm>

#include "base/line_breaks.h"
#include "base/line_reader.h"
#include "engine/stages.h"

namespace quillpress {

std::uint64_t BlockCutter::endNear(std::uint64_t target) {
  // A line end near `target` is looked for this far at most, a window at a time.
  constexpr std::uint64_t kFarthest = std::uint64_t{8} << 20;
  if (target >= size_) return size_;
  const std::size_t windowSize = window_.size();
  const auto* const bytes = reinterpret_cast<const unsigned char*>(window_.data());

  // The line being read is known once a break before it was seen (the first one, which starts
  // before `target`, cannot be judged).
  bool lineKnown = false;
  std::uint64_t lineStart = 0;
  int lastByte = -1;         // the last byte of the window before
  bool crAtEnd = false;      // the window before ended with a CR: an LF may complete its break
  bool endsAfterCr = false;  // and that break ends a joined line
  for (std::uint64_t at = target; at < size_ && at - target < kFarthest;) {
    const auto got = static_cast<std::size_t>(std::min<std::uint64_t>(windowSize, size_ - at));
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

BlockWorker::BlockWorker(ByteSource& source, const LineStages& stages, const LineLayout& layout)
    : source_(source),
      jobStages_(stages),
      stages_(stages.links(), stages.entities(),
              stages.emphasis() != nullptr ? &emphasis_ : nullptr, stages.utf8()),
      reader_(source, layout.capacity),
      lines_(reader_, layout.join, layout.minLineLength, layout.wholeLimit),
      thread_([this] { loop(); }) {}

BlockWorker::~BlockWorker() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
    stop_.store(true, std::memory_order_relaxed);
  }
  changed_.notify_all();
  thread_.join();
}

void BlockWorker::start(std::uint64_t begin, std::uint64_t end) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    begin_ = begin;
    end_ = end;
    result_ = Result{};
    if (jobStages_.emphasis() != nullptr) result_.before = *jobStages_.emphasis();
    error_ = nullptr;
    pending_ = true;
  }
  changed_.notify_all();
}

const BlockWorker::Result& BlockWorker::wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !pending_; });
  if (error_) std::rethrow_exception(error_);
  return result_;
}

void BlockWorker::loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return pending_ || quit_; });
    if (quit_) return;
    lock.unlock();
    convert();
    lock.lock();
    pending_ = false;
    changed_.notify_all();
  }
}

void BlockWorker::convert() {
  try {
    paragraphs_.clear();
    emphasis_ = result_.before;
    lines_.rewind(begin_, end_);
    MemorySink sink(paragraphs_);
    std::uint64_t seen = 0;
    WriteBody(lines_, stages_, source_, sink, [&](std::uint64_t i) {
      seen = i + 1;
      return !stop_.load(std::memory_order_relaxed);
    });
    result_.lines = seen;
    result_.after = emphasis_;
  } catch (...) {
    error_ = std::current_exception();
  }
}

}  // namespace quillpress
