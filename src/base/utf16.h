#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/input_file.h"

namespace quillpress {

// The byte order mark a text begins with, if any.
enum class TextMark { kNone, kUtf8, kUtf16Le, kUtf16Be };

// The mark that `head` (a text's first bytes, at least three where the text has them) begins with.
TextMark TextMarkOf(std::string_view head);

inline bool IsUtf16(TextMark mark) {
  return mark == TextMark::kUtf16Le || mark == TextMark::kUtf16Be;
}

// A UTF-16 text, after its byte order mark, read as the same text in UTF-8: the rest of the
// program sees only UTF-8. An unpaired surrogate and a last odd byte become U+FFFD; U+0000 throws
// NotTextError(), as a NUL byte of any other text does.
//
// Offsets are those of the UTF-8 bytes. Going back (seek, readAt) decodes again from the nearest
// of the places noted on the way, one every few hundred kilobytes, so a reading that goes back
// over a line costs what a second reading of it would.
class Utf16Source : public ByteSource {
 public:
  // `raw`: the UTF-16 bytes, its mark included, read from its start on.
  Utf16Source(ByteSource& raw, bool bigEndian);

  std::size_t read(char* to, std::size_t n) override;
  void seek(std::uint64_t offset) override;
  void readAt(std::uint64_t offset, char* to, std::size_t n) override;

  // The raw offset where the text's characters begin (past the mark).
  static constexpr std::uint64_t kTextStart = 2;

 private:
  // A place where a character starts: its UTF-8 offset and the raw offset of its first unit.
  struct Place {
    std::uint64_t offset;
    std::uint64_t raw;
  };

  // Makes at least four raw bytes available unless the raw text ends first.
  void fillRaw();
  // Decodes the character at the raw bytes available into `out` (up to four bytes); returns its
  // length.
  std::size_t decodeOne(char* out);
  void goTo(const Place& place);

  ByteSource& raw_;
  bool bigEndian_;
  static constexpr std::size_t kRawCapacity = std::size_t{64} << 10;
  std::unique_ptr<char[]> rawBuffer_;
  std::size_t rawPosition_ = 0;  // the first raw byte not yet decoded
  std::size_t rawFilled_ = 0;
  std::uint64_t rawAt_ = 0;  // the raw offset of rawBuffer_[0]
  bool rawEnded_ = false;
  std::uint64_t offset_ = 0;  // the UTF-8 offset of the next byte read() gives
  char pending_[4] = {};      // the bytes of a character that did not fit into the last read
  std::size_t pendingAt_ = 0;
  std::size_t pendingEnd_ = 0;
  std::vector<Place> places_;  // in order of offset
};

}  // namespace quillpress
