#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/input_file.h"
#include "base/line_reader.h"
#include "engine/body.h"
#include "engine/logical_lines.h"
#include "engine/paragraph.h"

namespace quillpress {

// Cuts a text into blocks of lines that can be converted each on its own: a block ends where a
// source line ends that also ends its joined line, so no joined line runs from one block into the
// next. (With joining off, every line end will do.)
class BlockCutter {
 public:
  // The text is read around each target through a window of `windowSize` bytes.
  BlockCutter(ByteSource& source, std::uint64_t size, bool join, int minLineLength,
              std::size_t windowSize = 4096)
      : source_(source),
        size_(size),
        join_(join),
        minLineLength_(minLineLength),
        window_(windowSize > 0 ? windowSize : 1) {}

  // Where the block that should end near `target` ends: the start of the first line after
  // `target` that begins a joined line, or the text's size when there is none within 8 MB (the
  // rest of the text is then one block).
  std::uint64_t endNear(std::uint64_t target);

 private:
  ByteSource& source_;
  std::uint64_t size_;
  bool join_;
  int minLineLength_;
  std::vector<char> window_;
};

// Converts blocks of lines into memory on a thread of its own, one at a time, while the job
// writes the block before each. A block's lines are converted as if the emphasis elements open
// before it were those open when it was handed over; the job takes the result only when that
// proves true.
class BlockWorker {
 public:
  struct Result {
    std::uint64_t lines = 0;  // counting empty ones
    EmphasisState before;     // the open elements it was converted with
    EmphasisState after;      // and those open after it
  };

  // Reads `source` with the job's stages and line layout. Throws std::system_error when no
  // thread can be had.
  BlockWorker(ByteSource& source, const LineStages& stages, const LineLayout& layout);
  // Stops a block still being converted, and the thread.
  ~BlockWorker();
  BlockWorker(const BlockWorker&) = delete;
  BlockWorker& operator=(const BlockWorker&) = delete;

  // Starts converting [begin, end) of the source, with the open elements of the job's stages now.
  void start(std::uint64_t begin, std::uint64_t end);
  // Waits for the block; rethrows its error. Its paragraphs are valid until the next start().
  const Result& wait();
  const std::string& paragraphs() const { return paragraphs_; }

 private:
  void loop();
  void convert();

  ByteSource& source_;
  const LineStages& jobStages_;
  // What the thread reads and converts with, kept from block to block.
  EmphasisState emphasis_;
  const LineStages stages_;
  LineReader reader_;
  LogicalLines lines_;
  std::string paragraphs_;

  std::mutex mutex_;
  std::condition_variable changed_;
  bool pending_ = false;  // a block was handed over and is not done yet
  bool quit_ = false;
  std::atomic<bool> stop_{false};
  std::uint64_t begin_ = 0;
  std::uint64_t end_ = 0;
  Result result_;
  std::exception_ptr error_;
  std::thread thread_;
};

// Whether a text is worth converting in blocks on two threads: it spans more than two blocks and
// can be read on a second thread (`twin`).
inline bool WorthBlocks(const ByteSource* twin, std::uint64_t textBytes, std::size_t blockSize) {
  return twin != nullptr && textBytes / 2 > blockSize;
}

// WriteBody over the text [begin, end) of `source`, cut into blocks of about `blockSize` bytes:
// the job writes every other block itself, through `lines`, while `twin` is read on a second
// thread to convert the block after it, whose paragraphs are then written as they are. The
// document, the calls of `beforeLine` and what the emphasis state ends as are WriteBody's.
template <typename BeforeLine>
bool WriteBodyInBlocks(LogicalLines& lines, const LineStages& stages, ByteSource& source,
                       ByteSource& twin, std::uint64_t begin, std::uint64_t end,
                       std::size_t blockSize, ParagraphSink& sink, BeforeLine&& beforeLine) {
  const LineLayout layout = lines.layout();
  BlockCutter cutter(source, end, layout.join, layout.minLineLength);
  std::uint64_t next = 0;  // the number of the next line
  // The job's own blocks: straight into the sink.
  const auto writeHere = [&](std::uint64_t from, std::uint64_t to) {
    lines.rewind(from, to);
    std::uint64_t seen = 0;
    const bool whole = WriteBody(lines, stages, source, sink, [&](std::uint64_t i) {
      seen = i + 1;
      return beforeLine(next + i);
    });
    next += seen;
    return whole;
  };
  std::unique_ptr<BlockWorker> worker;
  try {
    worker = std::make_unique<BlockWorker>(twin, stages, layout);
  } catch (const std::system_error&) {
    // No thread to be had: the job writes every block itself.
  }
  for (std::uint64_t at = begin; at < end;) {
    const std::uint64_t middle = cutter.endNear(at + blockSize);
    const std::uint64_t after = middle < end ? cutter.endNear(middle + blockSize) : end;
    // A block far longer than asked for (a very long joined line) is written here as it is read.
    const bool ahead = worker != nullptr && after > middle && after - middle <= 2 * blockSize;
    if (ahead) worker->start(middle, after);
    if (!writeHere(at, middle)) return false;
    // The worker's block is taken when it began with the elements open here; else it is written
    // here again.
    EmphasisState* const emphasis = stages.emphasis();
    const BlockWorker::Result* result = ahead ? &worker->wait() : nullptr;
    if (result != nullptr && (emphasis == nullptr || result->before == *emphasis)) {
      for (std::uint64_t i = 0; i < result->lines; ++i) {
        if (!beforeLine(next++)) return false;
      }
      sink.write(worker->paragraphs());
      if (emphasis != nullptr) *emphasis = result->after;
    } else if (after > middle && !writeHere(middle, after)) {
      return false;
    }
    at = after;
  }
  return true;
}

}  // namespace quillpress
