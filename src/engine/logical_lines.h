#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "base/line_reader.h"
#include "engine/link.h"
#include "engine/stages.h"

namespace quillpress {

// The lines a job converts, read from a LineReader: the source's lines, or with joining on, its
// hard-wrapped paragraphs glued back into one line each (see ContinuesParagraph).
//
// A line that fits in `wholeLimit` bytes comes whole. A longer one is announced as long and then
// read in pieces, as often as needed (the stages look at it once before they write it), so no
// line is ever held whole.
class LogicalLines {
 public:
  // `minLineLength` applies when `join` is on.
  LogicalLines(LineReader& reader, bool join, int minLineLength, std::size_t wholeLimit);

  enum class Kind { kEnd, kWhole, kLong };

  // Reads every line from where the reader is to the end and counts them: the lengths and last
  // bytes of the source lines are all it looks at.
  std::uint64_t count();
  // Starts over at the first line, which starts at `offset` (past a byte order mark, say).
  void rewind(std::uint64_t offset = 0);

  // The next line: kWhole with the line in `line` (valid until the next call), or kLong, after
  // which beginLong() and nextLongPiece() read it.
  Kind next(std::string_view& line) {
    if (!join_) {
      // A line of its own, read in place, unless it is long.
      LinePiece piece;
      if (!reader_.next(piece)) return Kind::kEnd;
      longStart_ = piece.offset;
      readAhead_ = piece.lineEnds && piece.bytes.size() <= wholeLimit_ && reader_.readAhead();
      line = piece.bytes;
      return piece.lineEnds && piece.bytes.size() <= wholeLimit_ ? Kind::kWhole : Kind::kLong;
    }
    return walk_(*this, line);
  }
  // Whether bytes past the last whole line may be loaded (LineReader::readAhead).
  bool readAhead() const { return readAhead_; }

  // Reads past the empty lines that come next, up to `most`, as far as that is quick, and returns
  // how many there were; each of them is a line of its own, with or without joining.
  std::uint64_t skipEmptyLines(std::uint64_t most) {
    return emptyLineEnds_ ? reader_.skipEmptyLines(most) : 0;
  }

  // Hands the lines that come next to `taker` for as long as each is a source line of its own
  // (no joining) that fits in the limit and ends in the bytes already read, up to `most`, and
  // returns how many there were: LineReader::takeLines, with lines shorter than `plainBelow` that
  // may be plain. `line` is valid during the call, and readAhead() holds for it.
  template <typename Taker>
  std::uint64_t takeWholeLines(std::uint64_t most, std::size_t plainBelow, Taker&& taker) {
    readAhead_ = reader_.readAhead();
    // Plain lines must be lines of their own that fit; where some that short are not, none is
    // plain.
    const bool plainAlone = plainBelow <= shortest_ && plainBelow <= wholeLimit_ + 1;
    return reader_.takeLines(most, plainBelow,
                             LineTaker{[&](const unsigned char* bytes, std::size_t n) {
                                         const std::uint64_t busy = taker.busy(bytes, n);
                                         return plainAlone ? busy : ~std::uint64_t{0};
                                       },
                                       [&](std::string_view line) { return taker.plain(line); },
                                       [&](std::string_view line) {
                                         return line.size() <= wholeLimit_ &&
                                                (line.size() < shortest_ || endsLine(line)) &&
                                                taker.line(line);
                                       }});
  }

  // Reads the long line that next() announced from its start: its pieces in order, with one
  // space between two joined lines. After the last piece the lines go on behind it.
  void beginLong();
  bool nextLongPiece(LinePiece& piece);

  // The offset that joining spaces report: they are in no source.
  static constexpr std::uint64_t kNoOffset = LinkFinder::kNoOffset;

 private:
  // Whether a joined line ends with the source line of `length` bytes whose last is `lastByte`.
  bool lineEndsHere(std::size_t length, int lastByte) const {
    return !join_ || !ContinuesParagraph(length, lastByte, minLineLength_);
  }
  bool endsLine(std::string_view whole) const {
    return lineEndsHere(whole.size(),
                        whole.empty() ? -1 : static_cast<unsigned char>(whole.back()));
  }
  // count() and next() with joining (walk_), with the tests of line breaks `Blocks`
  // (breaks::Blocks): the baseline's from logical_lines.cpp, and where the processor has AVX2,
  // those of blocks of 32 bytes from logical_lines_avx2.cpp. Written once, in
  // logical_lines_passes.h.
  template <class Blocks>
  std::uint64_t countWith();
  // Gathers the source lines of the next line into joined_, or stops with kLong as soon as it
  // proves long.
  template <class Blocks>
  Kind walkWith(std::string_view& line);
  // walkWith() past the first call of the reader: kWhole once the joined line is gathered. (Out
  // of line: the walk of a line that the reader gathers at once saves nothing for a call.)
  template <class Blocks>
  [[gnu::noinline]] Kind walkOn();
  static Kind Walk(LogicalLines& lines, std::string_view& line);
#ifdef QUILLPRESS_AVX2
  std::uint64_t countAvx2();
  static Kind WalkAvx2(LogicalLines& lines, std::string_view& line);
#endif
  // Adds to the joined line the source line that the reader did not gather (one longer than the
  // room, or than the bytes read, or that ends where they end), read as pieces. (Out of line: it
  // keeps walkWith() small.)
  enum class Step { kGoesOn, kEnded, kEnd, kLong };
  [[gnu::noinline]] Step joinPiece();
  // The joining rule, for the reader: whether a source line goes on into the next.
  auto goesOn() const {
    return [shortest = shortest_](std::size_t length, int lastByte) {
      return ContinuesParagraphFrom(length, lastByte, shortest);
    };
  }
  // Adds a source line to the joined line, after a space unless it is the first; false when that
  // would make the joined line long.
  bool join(std::string_view source, bool first) {
    const std::size_t at = joinedSize_ + (first ? 0 : 1);
    const std::size_t size = at + source.size();
    if (size > wholeLimit_) return false;
    if (joined_ == nullptr || size > joinedRoom_) growJoined(size);
    char* const to = joined_.get();
    to[joinedSize_] = ' ';  // (the first line's bytes, if any, go over it)
    copy(to + at, source);
    joinedSize_ = size;
    return true;
  }
  // Copies a source line into the joined line.
  void copy(char* to, std::string_view source) const {
    if (reader_.readAhead()) {
      // The source may be read past its end (LineReader::kReadAhead), and the slack written:
      // moves of a fixed size, inline.
      for (std::size_t k = 0; k < source.size(); k += kCopyStep) {
        std::memcpy(to + k, source.data() + k, kCopyStep);
      }
    } else if (!source.empty()) {
      std::memcpy(to, source.data(), source.size());
    }
  }
  // Makes room for a joined line of `size` bytes, keeping the bytes gathered.
  void growJoined(std::size_t size);
  // The joined line is copied in moves of this many bytes.
  static constexpr std::size_t kCopyStep = LineReader::kCopyOverrun;
  static constexpr std::size_t kJoinedSlack = kCopyStep + LineReader::kReadAhead;

  LineReader& reader_;
  // The walk of the processor, chosen once: a call of it costs what a direct call does.
  Kind (*walk_)(LogicalLines&, std::string_view&);
  bool wideBlocks_;  // the processor has AVX2 (HasAvx2)
  bool join_;
  int minLineLength_;
  std::size_t wholeLimit_;
  // An empty line ends its line: always without joining, and when it is short with it.
  bool emptyLineEnds_;
  // Lines shorter than this end their line: every line without joining.
  std::size_t shortest_;
  // The joined line being gathered: its bytes, then room for kJoinedSlack more (a copy of
  // sixteen bytes at a time may overrun a line's end, and readers may read kReadAhead past it).
  std::unique_ptr<char[]> joined_;
  std::size_t joinedSize_ = 0;
  std::size_t joinedRoom_ = 0;       // the bytes that joined_ holds, less the slack
  std::size_t gatherRoom_ = 0;       // the room the reader may gather a joined line in
  LineReader::Gathering gathering_;  // of the joined line being read
  bool readAhead_ = false;

  // The long line being read in pieces.
  std::uint64_t longStart_ = 0;
  bool longEnded_ = false;
  bool spaceDue_ = false;  // a space goes before the next piece
  bool piecePending_ = false;
  LinePiece pending_;
  std::size_t lineLength_ = 0;
  int lastByte_ = -1;
};

}  // namespace quillpress
