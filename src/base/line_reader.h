#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/input_file.h"
#include "base/line_breaks.h"
#include "base/utf8.h"

namespace quillpress {

// A piece of a line: the whole line, or one segment of a line longer than the reader's buffer.
struct LinePiece {
  std::string_view bytes;    // valid until the reader's next call
  std::uint64_t offset = 0;  // where the bytes start in the source
  bool lineEnds = false;     // the last piece of its line
};

// Splits bytes into lines with the line-list rules (a break is CR LF, a lone CR or a lone LF; a
// break at the very end adds no empty line; LF followed by CR is two breaks). This is the one
// place that reads line breaks: the line list, the counting pass and the converting pass all take
// their lines from it.
//
// It reads a source through one buffer of fixed capacity that it reuses, or splits bytes already
// in memory where they are. A line that fits in the buffer comes as one piece. A longer one comes
// as several: each but the last fills the buffer, and the last holds the rest (perhaps nothing).
// Memory never grows with the source or with its lines.
class LineReader {
 public:
  // The buffer is followed by this many bytes that may be read (never used): a scan of sixteen
  // bytes at a time may load past the end of a piece and mask off what it does not want.
  static constexpr std::size_t kReadAhead = 32;

  LineReader(ByteSource& source, std::size_t capacity);
  // Splits `bytes` where they are: the pieces are views into them, one per line, and nothing may
  // be read past a piece's end.
  explicit LineReader(std::string_view bytes);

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

  // Reads past the empty lines that follow in the bytes already read, up to `most` of them, and
  // returns how many there were (perhaps none, also when more follow beyond them): a file of many
  // empty lines costs a few instructions per block of 64.
  std::uint64_t skipEmptyLines(std::uint64_t most) {
    if (insideLine_ || lfMayFollowCr_) return 0;
    const char* const data = data_;
    const auto* const bytes = reinterpret_cast<const unsigned char*>(data);
    std::uint64_t lines = 0;
    while (position_ < filled_ && lines < most) {
      // Blocks of 64 breaks at once; one that ends in a CR leaves it for the next step, which
      // tells whether an LF completes it.
      if (filled_ - position_ > 64 && most - lines >= 64 &&
          BreakMask(bytes + position_, 64) == ~std::uint64_t{0} && data[position_ + 63] != '\r') {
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

  // Starts over at `offset`, which must be the start of a line.
  void restart(std::uint64_t offset);

  // Every byte read from the source from now on is fed to `check` as it is read.
  void checkUtf8(Utf8Check* check) { check_ = check; }

  std::size_t capacity() const { return capacity_; }
  // Whether kReadAhead bytes may be read past each piece.
  bool readAhead() const { return buffer_ != nullptr; }

 private:
  // next() for everything but a line that ends well inside the bytes read.
  bool nextSlowly(LinePiece& piece);
  // Moves the unread bytes to the front and reads more behind them. False at the source's end.
  bool refill();

  ByteSource* source_ = nullptr;    // null when splitting bytes in memory
  std::size_t capacity_;            // of the buffer
  std::unique_ptr<char[]> buffer_;  // only when reading a source
  const char* data_ = nullptr;      // the bytes read: buffer_, or the bytes in memory
  std::size_t position_ = 0;        // the first unread byte
  std::size_t filled_ = 0;          // the end of the bytes read
  std::uint64_t bufferAt_ = 0;      // the source offset of data_[0]
  bool sourceEnded_ = false;
  bool lfMayFollowCr_ = false;  // the last break was a CR at the end of the bytes read
  bool insideLine_ = false;     // pieces of an unfinished line were given out
  Utf8Check* check_ = nullptr;
  BreakFinder breaks_;
};

}  // namespace quillpress
