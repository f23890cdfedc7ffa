#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/input_file.h"
#include "base/line_breaks.h"

namespace quillpress {

// A piece of a line: the whole line, or one segment of a line longer than the reader's buffer.
struct LinePiece {
  std::string_view bytes;    // valid until the reader's next call
  std::uint64_t offset = 0;  // where the bytes start in the source
  bool lineEnds = false;     // the last piece of its line
};

// Splits a source into lines with the line-list rules (a break is CR LF, a lone CR or a lone LF;
// a break at the very end adds no empty line; LF followed by CR is two breaks), reading it through
// one buffer of fixed capacity that it reuses.
//
// A line that fits in the buffer comes as one piece. A longer one comes as several: each but the
// last fills the buffer, and the last holds the rest (perhaps nothing). Memory never grows with the
// source or with its lines. A source that can be viewed in place is read where it is, through a
// view of the buffer's size that moves along it, with the same pieces.
class LineReader {
 public:
  LineReader(ByteSource& source, std::size_t capacity);

  // The next piece; false after the last line. Throws what the source throws.
  bool next(LinePiece& piece) {
    // Most lines end in the bytes already read, and their break is settled there too.
    if (position_ < filled_ && !lfMayFollowCr_) {
      const char* const data = data_;
      const std::size_t end = breaks_.find(position_);
      if (end + 1 < filled_ || (end < filled_ && data[end] == '\n')) {
        piece.bytes = std::string_view(data + position_, end - position_);
        piece.offset = bufferAt_ + position_;
        piece.lineEnds = true;
        position_ = end + 1;
        if (data[end] == '\r' && data[position_] == '\n') ++position_;
        insideLine_ = false;
        return true;
      }
    }
    return nextSlowly(piece);
  }

  // Reads past the empty lines that follow in the bytes already read, and returns how many there
  // were (perhaps none, also when more follow beyond them): a file of many empty lines costs a
  // byte test per line.
  std::size_t skipEmptyLines() {
    if (insideLine_ || lfMayFollowCr_) return 0;
    const char* const data = data_;
    const auto* const bytes = reinterpret_cast<const unsigned char*>(data);
    std::size_t lines = 0;
    while (position_ < filled_) {
      // Blocks of 64 breaks at once; one that ends in a CR leaves it for the next step, which
      // tells whether an LF completes it.
      if (filled_ - position_ > 64 && BreakMask(bytes + position_, 64) == ~std::uint64_t{0} &&
          data[position_ + 63] != '\r') {
        lines += LinesOfBreaks(MaskOf(bytes + position_, 64, '\r', '\r'));
        position_ += 64;
        continue;
      }
      if (data[position_] == '\n') {
        ++position_;
      } else if (data[position_] == '\r' && position_ + 1 < filled_) {
        position_ += data[position_ + 1] == '\n' ? 2 : 1;
      } else {
        break;
      }
      ++lines;
    }
    return lines;
  }

  // The bytes that follow, as they are, up to a buffer's worth; false at the source's end. For a
  // pass over the bytes that needs no lines: after it, restart() before reading lines again.
  bool nextBytes(std::string_view& bytes) {
    if (position_ == filled_ && !refill()) return false;
    bytes = std::string_view(data_ + position_, filled_ - position_);
    position_ = filled_;
    return true;
  }

  // Starts over at `offset`, which must be the start of a line, and reads on to `end` (a line
  // start too, or past the source's end) as if the source ended there. The first form keeps the
  // end set before.
  void restart(std::uint64_t offset);
  void restart(std::uint64_t offset, std::uint64_t end) {
    end_ = end;
    restart(offset);
  }

  static constexpr std::uint64_t kNoEnd = UINT64_MAX;

  std::size_t capacity() const { return capacity_; }

 private:
  // next() for everything but a line that ends well inside the bytes read.
  bool nextSlowly(LinePiece& piece);
  // Moves the unread bytes to the front and reads more behind them (or moves the view to start at
  // them). False at the source's end.
  bool refill();

  ByteSource& source_;
  std::size_t capacity_;
  bool viewing_;                    // the source is viewed in place, not read into buffer_
  std::unique_ptr<char[]> buffer_;  // only when not viewing
  const char* data_ = nullptr;      // the bytes read: buffer_ or the source's view
  std::size_t position_ = 0;        // the first unread byte
  std::size_t filled_ = 0;          // the end of the bytes read
  std::uint64_t bufferAt_ = 0;      // the source offset of data_[0]
  std::uint64_t end_ = kNoEnd;      // where reading stops
  bool sourceEnded_ = false;
  bool lfMayFollowCr_ = false;  // the last break was a CR at the end of the bytes read
  bool insideLine_ = false;     // pieces of an unfinished line were given out
  BreakFinder breaks_;
};

}  // namespace quillpress
