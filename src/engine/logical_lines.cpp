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
      emptyLineEnds_(lineEndsHere(0, -1)) {}

void LogicalLines::rewind(std::uint64_t offset) {
  reader_.restart(offset);
}

LogicalLines::Kind LogicalLines::walk(LinePiece piece, bool keep, std::string_view& line) {
  bool open = false;       // a source line of it has ended
  std::size_t length = 0;  // of the current source line
  int lastByte = -1;
  for (;;) {
    length += piece.bytes.size();
    lastByte = LastByte(piece.bytes, lastByte);
    if (!piece.lineEnds) {
      // A source line longer than the buffer.
      if (keep) return Kind::kLong;
    } else {
      const bool ends = lineEndsHere(length, lastByte);
      if (keep) {
        if (!open) joined_.clear();
        if (joined_.size() + (open ? 1 : 0) + piece.bytes.size() > wholeLimit_) return Kind::kLong;
        if (open) joined_.push_back(' ');
        joined_.append(piece.bytes);
      }
      open = true;
      length = 0;
      lastByte = -1;
      if (ends) break;
    }
    if (!nextPiece(piece)) break;
  }
  if (keep) line = joined_;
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
