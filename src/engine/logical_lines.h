#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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
    LinePiece piece;
    if (!reader_.next(piece)) return Kind::kEnd;
    longStart_ = piece.offset;
    // The common case: a line of its own, read in place.
    if (piece.lineEnds && piece.bytes.size() <= wholeLimit_ && endsLine(piece.bytes)) {
      line = piece.bytes;
      readAhead_ = reader_.readAhead();
      return Kind::kWhole;
    }
    readAhead_ = false;
    return walk(piece, line);
  }
  // Whether bytes past the last whole line may be loaded (LineReader::readAhead).
  bool readAhead() const { return readAhead_; }

  // Reads past the empty lines that come next, up to `most`, as far as that is quick, and returns
  // how many there were; each of them is a line of its own, with or without joining.
  std::uint64_t skipEmptyLines(std::uint64_t most) {
    return emptyLineEnds_ ? reader_.skipEmptyLines(most) : 0;
  }

  // Hands the lines that come next to onLine(line) for as long as each is a source line of its
  // own (no joining) that fits in the limit and ends in the bytes already read, up to `most`, and
  // returns how many there were (LineReader::takeLines). `line` is valid during the call, and
  // readAhead() holds for it.
  template <typename OnLine>
  std::uint64_t takeWholeLines(std::uint64_t most, OnLine&& onLine) {
    readAhead_ = reader_.readAhead();
    return reader_.takeLines(most, [&](std::string_view line) {
      return line.size() <= wholeLimit_ && (line.size() < shortest_ || endsLine(line)) &&
             onLine(line);
    });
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
  // Reads on from `piece`, the first of a joined or a long line, to the line's end, gathering the
  // line into `line`, or stops with kLong as soon as it proves long.
  Kind walk(LinePiece piece, std::string_view& line);

  LineReader& reader_;
  bool join_;
  int minLineLength_;
  std::size_t wholeLimit_;
  // An empty line ends its line: always without joining, and when it is short with it.
  bool emptyLineEnds_;
  // Lines shorter than this end their line: every line without joining.
  std::size_t shortest_;
  std::string joined_;  // a joined line being gathered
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
