#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/input_file.h"
#include "engine/body.h"
#include "engine/logical_lines.h"
#include "engine/paragraph.h"

namespace quillpress {

// Cuts a text into blocks of lines that can be converted each on its own: a block ends where a
// source line ends that also ends its joined line, so no joined line runs from one block into the
// next. (With joining off, every line end will do.)
class BlockCutter {
 public:
  BlockCutter(ByteSource& source, std::uint64_t size, bool join, int minLineLength)
      : source_(source), size_(size), join_(join), minLineLength_(minLineLength) {}

  // Where the block that should end near `target` ends: the start of the first line after
  // `target` that begins a joined line, or the text's size when there is none within a few
  // megabytes (the rest of the text is then one block).
  std::uint64_t endNear(std::uint64_t target);

 private:
  ByteSource& source_;
  std::uint64_t size_;
  bool join_;
  int minLineLength_;
  std::vector<char> window_;
};

// A block of lines converted into memory on a thread of its own, while the job writes the block
// before it. The block's lines are converted as if the emphasis elements open before it were
// those open when the block was started; the job takes the result only when that proves true.
class BlockAhead {
 public:
  struct Result {
    std::uint64_t lines = 0;  // counting empty ones
    EmphasisState before;     // the open elements it was converted with
    EmphasisState after;      // and those open after it
  };

  // Converts [begin, end) of `source`, with the stages and the line layout of the job, into
  // `paragraphs`, which it owns until wait() returns.
  BlockAhead(ByteSource& source, const LineStages& stages, const LineLayout& layout,
             std::uint64_t begin, std::uint64_t end, std::string& paragraphs);
  // Stops the conversion if it still runs, and waits for it.
  ~BlockAhead();
  BlockAhead(const BlockAhead&) = delete;
  BlockAhead& operator=(const BlockAhead&) = delete;

  // Waits for the block; rethrows its error.
  const Result& wait();

 private:
  void run(ByteSource& source, const LineLayout& layout, std::uint64_t begin, std::uint64_t end);

  const LineStages& jobStages_;
  std::string& paragraphs_;
  Result result_;
  std::atomic<bool> stop_{false};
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
  std::string aheadParagraphs;
  for (std::uint64_t at = begin; at < end;) {
    const std::uint64_t middle = cutter.endNear(at + blockSize);
    const std::uint64_t after = middle < end ? cutter.endNear(middle + blockSize) : end;
    std::unique_ptr<BlockAhead> ahead;
    // A block far longer than asked for (a very long joined line) is written here as it is read.
    if (after > middle && after - middle <= 2 * blockSize) {
      try {
        ahead = std::make_unique<BlockAhead>(twin, stages, layout, middle, after, aheadParagraphs);
      } catch (const std::system_error&) {
        // No thread to be had: the job writes the block itself.
      }
    }
    if (!writeHere(at, middle)) return false;
    if (ahead != nullptr) {
      const BlockAhead::Result& result = ahead->wait();
      EmphasisState* const emphasis = stages.emphasis();
      if (emphasis == nullptr || result.before == *emphasis) {
        for (std::uint64_t i = 0; i < result.lines; ++i) {
          if (!beforeLine(next++)) return false;
        }
        sink.write(aheadParagraphs);
        if (emphasis != nullptr) *emphasis = result.after;
      } else if (!writeHere(middle, after)) {
        return false;
      }
    } else if (after > middle && !writeHere(middle, after)) {
      return false;
    }
    at = after;
  }
  return true;
}

}  // namespace quillpress
