#include "engine/logical_lines.h"

#include "engine/stages.h"

namespace quillpress {

namespace {

int LastByte(std::string_view bytes, int before) {
  return bytes.empty() ? before : static_cast<unsigned char>(bytes.back());
}

}  // namespace

LogicalLines::LogicalLines(LineReader& reader, bool join, int minLineLength,
                           std::size_t wholeLimit)
    : reader_(reader), join_(join), minLineLength_(minLineLength), wholeLimit_(wholeLimit) {}

bool LogicalLines::lineEndsHere(std::size_t length, int lastByte) const {
  return !join_ || !ContinuesParagraph(length, lastByte, minLineLength_);
}

std::uint64_t LogicalLines::count() {
  std::uint64_t lines = 0;
  std::string_view line;
  while (advance(false, line) != Kind::kEnd) ++lines;
  return lines;
}

void LogicalLines::rewind() {
  reader_.restart(0);
}

LogicalLines::Kind LogicalLines::next(std::string_view& line) {
  return advance(true, line);
}

LogicalLines::Kind LogicalLines::advance(bool keep, std::string_view& line) {
  bool open = false;     // a joined line has begun
  bool started = false;  // its first source line has begun
  std::size_t length = 0;  // of the current source line
  int lastByte = -1;
  LinePiece piece;
  while (reader_.next(piece)) {
    if (!started) {
      longStart_ = piece.offset;
      started = true;
    }
    length += piece.bytes.size();
    lastByte = LastByte(piece.bytes, lastByte);
    if (!piece.lineEnds) {
      // A source line longer than the buffer: read on to its end to find where it ends.
      if (keep) return Kind::kLong;
      continue;
    }
    const bool ends = lineEndsHere(length, lastByte);
    if (keep) {
      if (!open && ends && piece.bytes.size() <= wholeLimit_) {
        line = piece.bytes;  // the common case: a line of its own, read in place
        return Kind::kWhole;
      }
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
  if (!open) return Kind::kEnd;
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
