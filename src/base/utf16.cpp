/*
 * Decodes UTF-16 into UTF-8 bytes as they are asked for. read() first hands out what was left of a
 * split character, then decodes from a raw buffer that fillRaw() tops up, noting pairs of UTF-8
 * and raw offsets on the way. seek() restarts from such a pair through goTo() and reads forward;
 * readAt() is a read between two seeks. They share the raw source's position, so nothing else may
 * move it in between.
 */
#include "base/utf16.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace quillpress {

namespace {

// A place is noted at most this often: a reading that goes back decodes at most this much again.
constexpr std::uint64_t kPlaceEvery = std::uint64_t{256} << 10;

// Writes one to four bytes, so `out` needs room for four. U+20AC takes three: E0 | 2 is E2, 80 |
// 02 is 82, 80 | 2C is AC.
std::size_t EncodeUtf8(std::uint32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | c >> 6);
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | c >> 12);
    out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | c >> 18);
  out[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
  out[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

}  // namespace

TextMark TextMarkOf(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF")) return TextMark::kUtf8;
  if (head.starts_with("\xFF\xFE")) return TextMark::kUtf16Le;
  if (head.starts_with("\xFE\xFF")) return TextMark::kUtf16Be;
  return TextMark::kNone;
}

Utf16Source::Utf16Source(ByteSource& raw, bool bigEndian)
    : raw_(raw), bigEndian_(bigEndian), rawBuffer_(new char[kRawCapacity]) {
  // places_ is never empty from here on: read() looks at its last entry, and seek() needs one at
  // or before every offset.
  places_.push_back({0, kTextStart});
  goTo(places_.front());
}

void Utf16Source::goTo(const Place& place) {
  raw_.seek(place.raw);
  rawAt_ = place.raw;
  // The buffered bytes belong to the old position, and an end met there says nothing about the new
  // one.
  rawPosition_ = rawFilled_ = 0;
  rawEnded_ = false;
  offset_ = place.offset;
  pendingAt_ = pendingEnd_ = 0;
}

void Utf16Source::fillRaw() {
  const std::size_t left = rawFilled_ - rawPosition_;
  std::memmove(rawBuffer_.get(), rawBuffer_.get() + rawPosition_, left);
  // Moves along with the bytes, so that rawAt_ + rawPosition_ still names the same raw byte.
  rawAt_ += rawPosition_;
  rawPosition_ = 0;
  rawFilled_ = left;
  while (!rawEnded_ && rawFilled_ < 4) {
    const std::size_t got = raw_.read(rawBuffer_.get() + rawFilled_, kRawCapacity - rawFilled_);
    if (got == 0) rawEnded_ = true;
    rawFilled_ += got;
  }
}

std::size_t Utf16Source::decodeOne(char* out) {
  const auto* const p = reinterpret_cast<const unsigned char*>(rawBuffer_.get());
  const auto unitAt = [&](std::size_t i) -> std::uint32_t {
    return bigEndian_ ? std::uint32_t{p[i]} << 8 | p[i + 1] : std::uint32_t{p[i + 1]} << 8 | p[i];
  };
  const std::size_t available = rawFilled_ - rawPosition_;
  std::uint32_t c = 0xFFFD;  // a last odd byte, or an unpaired surrogate
  if (available < 2) {
    rawPosition_ += available;
    return EncodeUtf8(c, out);
  }
  const std::uint32_t unit = unitAt(rawPosition_);
  rawPosition_ += 2;
  if (unit == 0) throw std::system_error(NotTextError());
  if (unit < 0xD800 || unit >= 0xE000) {
    c = unit;
  } else if (unit < 0xDC00 && available >= 4) {
    // D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600. If this is no low surrogate, only the
    // first unit is used up and this one is decoded next on its own.
    const std::uint32_t low = unitAt(rawPosition_);
    if (low >= 0xDC00 && low < 0xE000) {
      c = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      rawPosition_ += 2;
    }
  }
  return EncodeUtf8(c, out);
}

std::size_t Utf16Source::read(char* to, std::size_t n) {
  std::size_t got = 0;
  while (got < n && pendingAt_ < pendingEnd_)
    to[got++] = pending_[pendingAt_++];
  // Room left after the loop above means that no bytes are pending, so the raw position is at a
  // character's start. Rereading earlier text adds no places, which keeps places_ in order for the
  // search in seek().
  if (got < n && offset_ + got >= places_.back().offset + kPlaceEvery) {
    // A character starts here: a place to come back to.
    places_.push_back({offset_ + got, rawAt_ + rawPosition_});
  }
  const auto* const p = reinterpret_cast<const unsigned char*>(rawBuffer_.get());
  const std::size_t high = bigEndian_ ? 0 : 1;
  while (got < n) {
    if (rawFilled_ - rawPosition_ < 4 && !rawEnded_) fillRaw();
    if (rawPosition_ == rawFilled_) break;
    // Most characters of most texts are ASCII: one byte each, told by two bytes.
    while (got < n && rawFilled_ - rawPosition_ >= 2 && p[rawPosition_ + high] == 0 &&
           p[rawPosition_ + (1 - high)] - 1u < 0x7Fu) {
      // The test takes one from the low byte: 0 wraps round to a huge value and fails, so U+0000
      // reaches decodeOne(), which throws.
      to[got++] = static_cast<char>(p[rawPosition_ + (1 - high)]);
      rawPosition_ += 2;
    }
    if (got == n) break;
    // Goes round again to refill, so that decodeOne() sees a surrogate pair whole.
    if (rawPosition_ == rawFilled_ || (rawFilled_ - rawPosition_ < 4 && !rawEnded_)) continue;
    char character[4];
    const std::size_t length = decodeOne(character);
    // A three-byte character with room for one gives one byte now and leaves two for the next
    // read().
    const std::size_t fits = std::min(length, n - got);
    std::memcpy(to + got, character, fits);
    got += fits;
    std::memcpy(pending_, character + fits, length - fits);
    pendingAt_ = 0;
    pendingEnd_ = length - fits;
  }
  offset_ += got;
  return got;
}

void Utf16Source::seek(std::uint64_t offset) {
  const auto after =
      std::upper_bound(places_.begin(), places_.end(), offset,
                       [](std::uint64_t at, const Place& p) { return at < p.offset; });
  goTo(*(after - 1));
  char skipped[4096];
  while (offset_ < offset) {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(sizeof skipped, offset - offset_));
    // An offset past the end of the text leaves the position at the end, without an error.
    if (read(skipped, want) == 0) break;
  }
}

void Utf16Source::readAt(std::uint64_t offset, char* to, std::size_t n) {
  const std::uint64_t back = offset_;
  seek(offset);
  for (std::size_t done = 0; done < n;) {
    const std::size_t got = read(to + done, n - done);
    if (got == 0) throw std::system_error(FileChangedError());
    done += got;
  }
  seek(back);
}

}  // namespace quillpress
