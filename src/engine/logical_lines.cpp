#include "engine/logical_lines.h"

#include <algorithm>

#include "base/processor.h"
#include "engine/logical_lines_passes.h"

namespace quillpress {

namespace {

int LastByte(std::string_view bytes, int before) {
  return bytes.empty() ? before : static_cast<unsigned char>(bytes.back());
}

}  // namespace

LogicalLines::LogicalLines(LineReader& reader, bool join, int minLineLength, std::size_t wholeLimit)
    : reader_(reader),
      walk_(&Walk),
      wideBlocks_(HasAvx2()),
      join_(join),
      minLineLength_(minLineLength),
      wholeLimit_(wholeLimit),
      emptyLineEnds_(lineEndsHere(0, -1)),
      shortest_(join ? ShortestContinuing(minLineLength) : SIZE_MAX) {
#ifdef QUILLPRESS_AVX2
  if (wideBlocks_) walk_ = &WalkAvx2;
#endif
}

void LogicalLines::rewind(std::uint64_t offset) {
  reader_.restart(offset);
}

std::uint64_t LogicalLines::count() {
#ifdef QUILLPRESS_AVX2
  if (wideBlocks_) return countAvx2();
#endif
  return countWith<breaks::Blocks>();
}

LogicalLines::Kind LogicalLines::Walk(LogicalLines& lines, std::string_view& line) {
  return lines.walkWith<breaks::Blocks>(line);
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
