#include "engine/logical_lines.h"

namespace quillpress {

namespace {

int LastByte(std::string_view bytes, int before) {
  return bytes.empty() ? before : static_cast<unsigned char>(bytes.back());
}

}  // namespace

LogicalLines::LogicalLines(LineReader& reader, bool join, int minLineLength, std::size_t wholeLimit)
    : reader_(reader),
      join_(join),
      minLineLength_(minLineLength),
      wholeLimit_(wholeLimit),
      emptyLineEnds_(lineEndsHere(0, -1)),
      shortest_(join ? ShortestContinuing(minLineLength) : SIZE_MAX) {}

void LogicalLines::rewind(std::uint64_t offset) {
  reader_.restart(offset);
}

std::uint64_t LogicalLines::count() {
  std::uint64_t lines = 0;
  bool open = false;  // the last source line goes on into the next
  // Without joining every line is a line of its own; with it, so is every short one.
  const std::uint64_t shortBelow = shortest_;
  reader_.forEachLine(
      shortBelow,
      [&](std::uint64_t length, int lastByte) {
        open = !lineEndsHere(length, lastByte);
        lines += open ? 0 : 1;
      },
      [&](std::uint64_t shortLines) {
        open = false;
        lines += shortLines;
      });
  return lines + (open ? 1 : 0);
}

LogicalLines::Kind LogicalLines::walk(LinePiece piece, std::string_view& line) {
  joined_.clear();
  for (bool first = true;; first = false) {
    // A source line longer than the buffer, or a joined line longer than the limit, is long.
    if (!piece.lineEnds) return Kind::kLong;
    if (joined_.size() + (first ? 0 : 1) + piece.bytes.size() > wholeLimit_) return Kind::kLong;
    if (!first) joined_.push_back(' ');
    joined_.append(piece.bytes);
    if (endsLine(piece.bytes) || !reader_.next(piece)) break;
  }
  line = joined_;
  return Kind::kWhole;
}

void LogicalLines::beginLong() {
  reader_.restart(longStart_);
  longEnded_ = false;
  spaceDue_ = false;
  piecePending_ = false;
  lineLength_ = 0;
  lastByte_ = -1;
}

bool LogicalLines::nextLongPiece(LinePiece& piece) {
  if (longEnded_) return false;
  if (piecePending_) {
    piecePending_ = false;
    piece = pending_;
  } else if (!reader_.next(piece)) {
    longEnded_ = true;
    return false;
  }
  if (spaceDue_) {
    // The next source line joins this one: a space first, then its first piece.
    spaceDue_ = false;
    pending_ = piece;
    piecePending_ = true;
    piece = {" ", kNoOffset, false};
    return true;
  }
  lineLength_ += piece.bytes.size();
  lastByte_ = LastByte(piece.bytes, lastByte_);
  if (piece.lineEnds) {
    if (lineEndsHere(lineLength_, lastByte_)) {
      longEnded_ = true;
    } else {
      spaceDue_ = true;
    }
    lineLength_ = 0;
    lastByte_ = -1;
  }
  // Pieces of the long line carry no line ends of their own: only its last one does.
  piece.lineEnds = longEnded_;
  return true;
}

}  // namespace quillpress
