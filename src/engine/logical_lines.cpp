#include "engine/logical_lines.h"

#include <algorithm>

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
  // Without joining every line is short, and a line of its own; with it, so is every short one.
  // Only the others may continue their paragraph. (Held here, where the loop keeps them at hand.)
  const int minLineLength = minLineLength_;
  reader_.forEachLine(
      shortest_,
      [&](std::uint64_t length, int lastByte) {
        open = ContinuesParagraph(length, lastByte, minLineLength);
        lines += open ? 0 : 1;
      },
      [&](std::uint64_t shortLines) {
        open = false;
        lines += shortLines;
      });
  return lines + (open ? 1 : 0);
}

LogicalLines::Kind LogicalLines::walk(std::string_view& line) {
  // Most joined lines are gathered whole by the reader, each source line copied as its end is
  // found.
  gathering_ = {};
  while (!reader_.gatherLines(joined_.get(), gatherRoom_, ' ', gathering_, goesOn())) {
    const Step step = joinPiece();
    if (step == Step::kEnd) return Kind::kEnd;
    if (step == Step::kLong) return Kind::kLong;
    if (step == Step::kEnded) break;
  }
  longStart_ = gathering_.start;
  joinedSize_ = gathering_.size;
  line = std::string_view(joined_.get(), gathering_.size);
  // The joined line is followed by its slack.
  readAhead_ = true;
  return Kind::kWhole;
}

LogicalLines::Step LogicalLines::joinPiece() {
  if (joined_ == nullptr) growJoined(0);
  LinePiece piece;
  if (!reader_.next(piece)) return gathering_.first ? Step::kEnd : Step::kEnded;
  if (gathering_.first) gathering_.start = piece.offset;
  joinedSize_ = gathering_.size;
  // A source line longer than the buffer, or a joined line longer than the limit, is long.
  if (!piece.lineEnds || !join(piece.bytes, gathering_.first)) {
    longStart_ = gathering_.start;
    readAhead_ = false;
    return Step::kLong;
  }
  gathering_.size = joinedSize_;
  gathering_.first = false;
  return endsLine(piece.bytes) ? Step::kEnded : Step::kGoesOn;
}

void LogicalLines::growJoined(std::size_t size) {
  std::size_t room = joinedRoom_ < 2048 ? 4096 : 2 * joinedRoom_;
  if (room < size) room = size;
  // Zeroed, so that a scan that reads past the line never sees undefined bytes.
  std::unique_ptr<char[]> larger(new char[room + kJoinedSlack]());
  if (joinedSize_ > 0) std::memcpy(larger.get(), joined_.get(), joinedSize_);
  joined_ = std::move(larger);
  joinedRoom_ = room;
  gatherRoom_ = std::min(wholeLimit_, joinedRoom_);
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
