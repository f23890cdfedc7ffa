#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/line_reader.h"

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

  // Reads every line to the end and counts them.
  std::uint64_t count();
  // Starts over at the first line.
  void rewind();

  // The next line: kWhole with the line in `line` (valid until the next call), or kLong, after
  // which beginLong() and nextLongPiece() read it.
  Kind next(std::string_view& line);

  // Reads the long line that next() announced from its start: its pieces in order, with one
  // space between two joined lines. After the last piece the lines go on behind it.
  void beginLong();
  bool nextLongPiece(LinePiece& piece);

  // The offset that joining spaces report: they are in no source.
  static constexpr std::uint64_t kNoOffset = UINT64_MAX;

 private:
  // One step of the joining walk over one source line that has just ended; returns whether the
  // joined line ends with it.
  bool lineEndsHere(std::size_t length, int lastByte) const;
  // The walk shared by count() and next(): with `keep`, gathers whole lines and stops at long ones.
  Kind advance(bool keep, std::string_view& line);

  LineReader& reader_;
  bool join_;
  int minLineLength_;
  std::size_t wholeLimit_;
  std::string joined_;  // a joined line being gathered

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
