#include "base/line_reader.h"

#include <algorithm>
#include <cstring>

namespace quillpress {

LineReader::LineReader(ByteSource& source, std::size_t capacity)
    : source_(&source),
      capacity_(capacity > 0 ? capacity : 1),
      // Not zeroed: a buffer larger than a small file would be written whole for nothing. The
      // bytes a scan may load past those read are zeroed instead, after every read.
      buffer_(new char[capacity_ + kReadAhead]) {
  data_ = buffer_.get();
  std::memset(buffer_.get(), 0, kReadAhead);
}

LineReader::LineReader(std::string_view bytes)
    : capacity_(bytes.size()), data_(bytes.data()), filled_(bytes.size()), sourceEnded_(true) {
  breaks_.reset(data_, filled_);
}

void LineReader::restart(std::uint64_t offset) {
  if (source_ == nullptr) {
    position_ = static_cast<std::size_t>(offset);
  } else {
    source_->seek(offset);
    position_ = 0;
    filled_ = 0;
    bufferAt_ = offset;
    sourceEnded_ = false;
  }
  lfMayFollowCr_ = false;
  insideLine_ = false;
}

namespace {

// Where a run of breaks was read to, and the lines read in all.
struct BreaksRead {
  std::size_t at;
  std::uint64_t lines;
};

// Reads past the blocks of 64 breaks from `at` on, of the `filled` bytes at `bytes`, for as long
// as at least 64 more lines are wanted (`lines` of `most` are read). A block whose last break
// goes on past it (a CR LF across its end) is left for the caller. (Kept out of skipBreaks, whose
// one or two empty lines would pay for its constants; returned in registers.)
[[gnu::noinline]] BreaksRead SkipBlocksOfBreaks(const unsigned char* bytes, std::size_t at,
                                                std::size_t filled, std::uint64_t lines,
                                                std::uint64_t most) {
  while (filled - at > 64 && most - lines >= 64 && BreakMask(bytes + at, 64) == ~std::uint64_t{0} &&
         breaks::Length(bytes, at + 63) == 1) {
    lines += LinesOfBreaks(MaskOf(bytes + at, 64, '\r', '\r'));
    at += 64;
  }
  return {at, lines};
}

}  // namespace

std::uint64_t LineReader::skipBreaks(std::uint64_t most) {
  // (Kept in locals: the compiler cannot tell the bytes read from the members.)
  const char* const data = data_;
  const std::size_t filled = filled_;
  std::size_t at = position_;
  std::uint64_t lines = 0;
  const bool more = !sourceEnded_;
  while (at < filled && lines < most && isBreak(at)) {
    const std::size_t length = breaks::Length(data, at, filled, more);
    if (length == breaks::kUnsettled) break;
    at += length;
    ++lines;
    // A text's lines mostly have one or two empty lines between them: blocks are tried only
    // where the run goes on.
    if (at == filled || !isBreak(at)) break;
    const BreaksRead read =
        SkipBlocksOfBreaks(reinterpret_cast<const unsigned char*>(data), at, filled, lines, most);
    at = read.at;
    lines = read.lines;
  }
  position_ = at;
  return lines;
}

bool LineReader::refill() {
  if (sourceEnded_) return false;
  char* const buffer = buffer_.get();
  if (position_ > 0) {
    const std::size_t unread = filled_ - position_;
    if (unread > 0) std::memmove(buffer, buffer + position_, unread);
    bufferAt_ += position_;
    filled_ = unread;
    position_ = 0;
  }
  const std::size_t before = filled_;
  while (filled_ < capacity_) {
    const std::size_t got = source_->read(buffer + filled_, capacity_ - filled_);
    if (got == 0) {
      sourceEnded_ = true;
      break;
    }
    filled_ += got;
  }
  std::memset(buffer + filled_, 0, kReadAhead);
  breaks_.reset(buffer, filled_);
  return filled_ > before;
}

bool LineReader::nextSlowly(LinePiece& piece) {
  for (;;) {
    if (position_ == filled_ && !refill()) {
      if (!insideLine_) return false;
      // The source ended right after a segment: the line ends with nothing more.
      insideLine_ = false;
      piece = {std::string_view(), bufferAt_ + position_, true};
      return true;
    }
    const char* const data = data_;
    if (lfMayFollowCr_) {
      lfMayFollowCr_ = false;
      const std::size_t rest = breaks::LengthAfterCr(data + position_);
      if (rest != 0) {
        position_ += rest;
        continue;
      }
    }
    const std::size_t end = breaks_.find(position_);
    if (end < filled_) {
      piece = {std::string_view(data + position_, end - position_), bufferAt_ + position_, true};
      const std::size_t length = breaks::Length(data, end, filled_, !sourceEnded_);
      // An unsettled break is settled by the first byte read next, if any.
      lfMayFollowCr_ = length == breaks::kUnsettled;
      position_ = lfMayFollowCr_ ? filled_ : end + length;
      insideLine_ = false;
      return true;
    }
    // No break in the bytes read: read more behind them while there is room.
    if (!sourceEnded_ && (position_ > 0 || filled_ < capacity_) && refill()) continue;
    piece = {std::string_view(data_ + position_, filled_ - position_), bufferAt_ + position_,
             sourceEnded_};
    insideLine_ = !sourceEnded_;
    position_ = filled_;
    return true;
  }
}

}  // namespace quillpress
