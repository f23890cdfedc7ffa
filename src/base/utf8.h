#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillpress {

// The UTF-8 byte order mark.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Checks text for well-formed UTF-8 as it comes, in pieces: no stray continuation byte, no
// overlong form, no encoded surrogate, nothing above U+10FFFF, no sequence cut short by a line
// break or by the end. Bytes below 0x80 pass 64 at a time (256 on a processor with AVX2).
class Utf8Check {
 public:
  // `lineEnds`: a line break follows the bytes, so no sequence may run on past them.
  void feed(std::string_view bytes, bool lineEnds);
  // Whether everything fed is well-formed and complete; `multiByte` whether it held a character
  // above U+007F.
  bool wellFormed() const { return !broken_ && pending_ == 0; }
  bool multiByte() const { return multiByte_; }
  // Whether a fault was found: the text is no UTF-8, whatever follows.
  bool broken() const { return broken_; }
  // Takes in the check of the bytes that follow those fed here, which start a character.
  void add(const Utf8Check& after) {
    broken_ = broken_ || pending_ != 0 || after.broken_;
    multiByte_ = multiByte_ || after.multiByte_;
    pending_ = after.pending_;
    lowest_ = after.lowest_;
    highest_ = after.highest_;
  }

 private:
  bool broken_ = false;
  bool multiByte_ = false;
  int pending_ = 0;              // continuation bytes still to come
  unsigned char lowest_ = 0x80;  // the range of the next continuation byte
  unsigned char highest_ = 0xBF;
};

// Whether `text` is well-formed UTF-8 that holds at least one character above U+007F.
bool IsUtf8Text(std::string_view text);

// Whether a file the program reads besides the text (the entity list, a stylesheet) is read as
// UTF-8: when it begins with the UTF-8 byte order mark (which is no part of what it says), or when
// `rest`, the check of all of its bytes after any mark, found well-formed UTF-8 holding a character
// above U+007F. Any other such file is 8-bit text (Windows-1252).
inline bool ReadsAsUtf8(bool byteOrderMark, const Utf8Check& rest) {
  return byteOrderMark || (rest.wellFormed() && rest.multiByte());
}

// The length of the sequence that `lead` starts (1 for ASCII and for bytes that start none).
inline std::size_t Utf8SequenceLength(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return lead < 0xF5 ? 4 : 1;
}

// The code point of the sequence of `length` bytes at `p` (as Utf8SequenceLength gives it), which
// must be well-formed: a text read as UTF-8 is well-formed throughout (Utf8Check). Bytes that may
// be anything are decoded by Utf8CharacterAt.
inline std::uint32_t Utf8Decode(const unsigned char* p, std::size_t length) {
  switch (length) {
    case 2:
      return (std::uint32_t{p[0]} & 0x1F) << 6 | (p[1] & 0x3F);
    case 3:
      return (std::uint32_t{p[0]} & 0x0F) << 12 | (std::uint32_t{p[1]} & 0x3F) << 6 | (p[2] & 0x3F);
    case 4:
      return (std::uint32_t{p[0]} & 0x07) << 18 | (std::uint32_t{p[1]} & 0x3F) << 12 |
             (std::uint32_t{p[2]} & 0x3F) << 6 | (p[3] & 0x3F);
    default:
      return p[0];
  }
}

// A character of UTF-8 and its length in bytes.
struct Utf8Character {
  std::uint32_t codePoint = 0;
  std::size_t length = 1;
};
// The character that starts at `p`, of the `available` bytes there (at least one), checked as
// Utf8Check checks: a whole, well-formed sequence is its character; a byte that begins none (a
// stray continuation byte, an overlong form, a surrogate, a value above U+10FFFF, a sequence cut
// short) stands for U+FFFD on its own, and the next byte starts the next character.
Utf8Character Utf8CharacterAt(const unsigned char* p, std::size_t available);

// The decimal numeric character reference of `codePoint` ("&#233;"), written at the end of
// `reference`; returns where it starts there.
constexpr std::size_t kLongestReference = 10;  // "&#1114111;"
const char* FormatCharacterReference(std::uint32_t codePoint, char (&reference)[kLongestReference]);
// Appends that reference to `out`.
void AppendCharacterReference(std::uint32_t codePoint, std::string& out);

}  // namespace quillpress
