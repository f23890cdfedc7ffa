#include "base/utf8.h"

#include <algorithm>
#include <cstring>

namespace quillpress {

void Utf8Check::feed(std::string_view bytes, bool lineEnds) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p < end && !broken_) {
    if (pending_ == 0) {
      // ASCII runs, eight bytes at a time.
      while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if ((word & 0x8080808080808080ULL) != 0) break;
        p += 8;
      }
      if (p == end) break;
      const unsigned char lead = *p++;
      if (lead < 0x80) continue;
      multiByte_ = true;
      lowest_ = 0x80;
      highest_ = 0xBF;
      if (lead >= 0xC2 && lead <= 0xDF) {
        pending_ = 1;
      } else if (lead >= 0xE0 && lead <= 0xEF) {
        pending_ = 2;
        if (lead == 0xE0) lowest_ = 0xA0;   // shorter forms exist
        if (lead == 0xED) highest_ = 0x9F;  // surrogates
      } else if (lead >= 0xF0 && lead <= 0xF4) {
        pending_ = 3;
        if (lead == 0xF0) lowest_ = 0x90;   // shorter forms exist
        if (lead == 0xF4) highest_ = 0x8F;  // above U+10FFFF
      } else {
        broken_ = true;  // a continuation byte, C0, C1 or F5 to FF
      }
    } else {
      const unsigned char next = *p++;
      if (next < lowest_ || next > highest_) broken_ = true;
      lowest_ = 0x80;
      highest_ = 0xBF;
      --pending_;
    }
  }
  if (lineEnds && pending_ != 0) broken_ = true;
}

bool IsUtf8Text(std::string_view text) {
  Utf8Check check;
  check.feed(text, true);
  return check.wellFormed() && check.multiByte();
}

std::string WithCharacterReferences(std::string_view text) {
  std::string out;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = std::min(Utf8SequenceLength(p[i]), text.size() - i);
    if (length == 1 && p[i] < 0x80) {
      out.push_back(static_cast<char>(p[i]));
    } else {
      AppendCharacterReference(Utf8Decode(p + i, length), out);
    }
    i += length;
  }
  return out;
}

void AppendCharacterReference(std::uint32_t codePoint, std::string& out) {
  char digits[12];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + codePoint % 10);
    codePoint /= 10;
  } while (codePoint != 0);
  out.append("&#");
  while (n > 0) out.push_back(digits[--n]);
  out.push_back(';');
}

}  // namespace quillpress
