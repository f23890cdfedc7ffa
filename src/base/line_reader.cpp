#include "base/line_reader.h"

#include <algorithm>
#include <cstring>

namespace quillpress {

LineReader::LineReader(ByteSource& source, std::size_t capacity)
    : source_(source), capacity_(capacity > 0 ? capacity : 1), viewing_(source.viewable()) {
  if (!viewing_) {
    buffer_.reset(new char[capacity_]);
    data_ = buffer_.get();
  }
}

void LineReader::restart(std::uint64_t offset) {
  if (!viewing_) source_.seek(offset);
  position_ = 0;
  filled_ = 0;
  bufferAt_ = offset;
  sourceEnded_ = false;
  lfMayFollowCr_ = false;
  insideLine_ = false;
}

bool LineReader::refill() {
  if (sourceEnded_) return false;
  if (viewing_) {
    // The view starts at the first unread byte and spans a buffer's worth, as a refilled buffer
    // would; the source has ended when it is shorter.
    const std::size_t unread = filled_ - position_;
    bufferAt_ += position_;
    const auto wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(capacity_, end_ > bufferAt_ ? end_ - bufferAt_ : 0));
    const std::string_view bytes = source_.view(bufferAt_, wanted);
    data_ = bytes.data();
    position_ = 0;
    filled_ = bytes.size();
    sourceEnded_ = filled_ < capacity_;
    breaks_.reset(data_, filled_);
    return filled_ > unread;
  }
  if (position_ > 0) {
    const std::size_t unread = filled_ - position_;
    if (unread > 0) std::memmove(buffer_.get(), buffer_.get() + position_, unread);
    bufferAt_ += position_;
    filled_ = unread;
    position_ = 0;
  }
  bool grew = false;
  while (filled_ < capacity_) {
    const std::uint64_t at = bufferAt_ + filled_;
    const auto wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(capacity_ - filled_, end_ > at ? end_ - at : 0));
    const std::size_t got = wanted > 0 ? source_.read(buffer_.get() + filled_, wanted) : 0;
    if (got == 0) {
      sourceEnded_ = true;
      break;
    }
    filled_ += got;
    grew = true;
  }
  breaks_.reset(buffer_.get(), filled_);
  return grew;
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
      if (data[position_] == '\n') {
        ++position_;
        continue;
      }
    }
    const std::size_t end = breaks_.find(position_);
    if (end < filled_) {
      piece = {std::string_view(data + position_, end - position_), bufferAt_ + position_, true};
      position_ = end + 1;
      if (data[end] == '\r') {
        if (position_ < filled_) {
          position_ += data[position_] == '\n' ? 1 : 0;
        } else {
          lfMayFollowCr_ = true;
        }
      }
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
