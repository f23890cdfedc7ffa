#include "base/utf8.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/byte_blocks.h"
#include "base/processor.h"

#if defined(QUILLPRESS_AVX2) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUILLPRESS_UTF8_AVX2 1
#endif

namespace quillpress {

namespace {

#ifdef QUILLPRESS_UTF8_AVX2
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Load32(const unsigned char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

[[gnu::target("avx2"), gnu::always_inline]] inline void Include(__m256i& any,
                                                                const unsigned char* p) {
  any = _mm256_or_si256(any, Load32(p));
}

// FirstHighByte() 32 bytes at a time (at least 32 bytes). The next byte above 0x7F is often near,
// in a text that has them: the first block is looked at alone. Then 256 bytes a step with one test,
// each load the operand of an OR, and the block that holds the byte.
[[gnu::target("avx2")]] const unsigned char* FirstHighByteAvx2(const unsigned char* p,
                                                               const unsigned char* end) {
  std::uint32_t mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(Load32(p)));
  if (mask != 0) return p + std::countr_zero(mask);
  p += 32;
  if (end - p >= 256) {
    // (Eight blocks ORed, written out, most loads the operands of the ORs: about 1.4
    // instructions a block.)
    for (const unsigned char* const lastStep = end - 256; p <= lastStep; p += 256) {
      __m256i any = Load32(p);
      Include(any, p + 32);
      Include(any, p + 64);
      Include(any, p + 96);
      Include(any, p + 128);
      Include(any, p + 160);
      Include(any, p + 192);
      Include(any, p + 224);
      if (_mm256_movemask_epi8(any) != 0) break;
    }
  }
  while (end - p >= 32) {
    mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(Load32(p)));
    if (mask != 0) return p + std::countr_zero(mask);
    p += 32;
  }
  // The last bytes in the block that ends with them (which the blocks before hold none of).
  if (p == end) return end;
  mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(Load32(end - 32))) >> (32 - (end - p));
  return mask != 0 ? p + std::countr_zero(mask) : end;
}
#endif

// The position of the first byte above 0x7F at or after `p`, or `end`.
const unsigned char* FirstHighByte(const unsigned char* p, const unsigned char* end) {
#ifdef QUILLPRESS_UTF8_AVX2
  if (end - p >= 32 && HasAvx2()) return FirstHighByteAvx2(p, end);
#endif
  // Text is mostly ASCII: 64 bytes at a time with one test, then the block that holds the byte.
  while (end - p >= static_cast<std::ptrdiff_t>(4 * blocks::kBlock)) {
    const blocks::Block any = blocks::Or(
        blocks::Or(blocks::Load(p), blocks::Load(p + blocks::kBlock)),
        blocks::Or(blocks::Load(p + 2 * blocks::kBlock), blocks::Load(p + 3 * blocks::kBlock)));
    if (blocks::HighBits(any) != 0) break;
    p += 4 * blocks::kBlock;
  }
  while (end - p >= static_cast<std::ptrdiff_t>(blocks::kBlock)) {
    const std::uint32_t mask = blocks::HighBits(blocks::Load(p));
    if (mask != 0) return p + std::countr_zero(mask);
    p += blocks::kBlock;
  }
  while (p < end && *p < 0x80)
    ++p;
  return p;
}

// What a byte above 0x7F leads: the number of continuation bytes after it (0: it leads none, being
// a continuation byte, C0, C1 or F5 to FF), and the range of the first of them (the rest are
// within 80 to BF).
struct Utf8Lead {
  int continuations = 0;
  unsigned char lowest = 0x80;
  unsigned char highest = 0xBF;
};

constexpr Utf8Lead LeadOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {1};
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (lead == 0xE0) return {2, 0xA0};        // shorter forms exist
    if (lead == 0xED) return {2, 0x80, 0x9F};  // surrogates
    return {2};
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0) return {3, 0x90};        // shorter forms exist
    if (lead == 0xF4) return {3, 0x80, 0x8F};  // above U+10FFFF
    return {3};
  }
  return {0};
}

}  // namespace

void Utf8Check::feed(std::string_view bytes, bool lineEnds) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p < end && !broken_) {
    if (pending_ == 0) {
      p = FirstHighByte(p, end);
      if (p == end) break;
      const unsigned char lead = *p++;
      multiByte_ = true;
      const Utf8Lead leads = LeadOf(lead);
      if (leads.continuations == 0) {
        broken_ = true;
        break;
      }
      pending_ = leads.continuations;
      lowest_ = leads.lowest;
      highest_ = leads.highest;
    }
    // The continuation bytes: the first within its own range, the rest within 80 to BF.
    while (pending_ > 0 && p < end) {
      const unsigned char next = *p++;
      if (next < lowest_ || next > highest_) {
        broken_ = true;
        break;
      }
      lowest_ = 0x80;
      highest_ = 0xBF;
      --pending_;
    }
  }
  if (lineEnds && pending_ != 0) broken_ = true;
}

Utf8Character Utf8CharacterAt(const unsigned char* p, std::size_t available) {
  if (p[0] < 0x80) return {p[0], 1};
  constexpr Utf8Character kReplacement{0xFFFD, 1};
  const Utf8Lead lead = LeadOf(p[0]);
  const auto length = static_cast<std::size_t>(lead.continuations) + 1;
  if (length == 1 || length > available || p[1] < lead.lowest || p[1] > lead.highest) {
    return kReplacement;
  }
  for (std::size_t k = 2; k < length; ++k) {
    if ((p[k] & 0xC0) != 0x80) return kReplacement;
  }
  return {Utf8Decode(p, length), length};
}

bool IsUtf8Text(std::string_view text) {
  Utf8Check check;
  check.feed(text, true);
  return check.wellFormed() && check.multiByte();
}

const char* FormatCharacterReference(std::uint32_t codePoint,
                                     char (&reference)[kLongestReference]) {
  // "&#" and up to seven digits (U+10FFFF is 1114111) and ";", written from the end.
  char* at = reference + kLongestReference;
  *--at = ';';
  do {
    *--at = static_cast<char>('0' + codePoint % 10);
    codePoint /= 10;
  } while (codePoint != 0);
  *--at = '#';
  *--at = '&';
  return at;
}

void AppendCharacterReference(std::uint32_t codePoint, std::string& out) {
  char reference[kLongestReference];
  const char* const at = FormatCharacterReference(codePoint, reference);
  out.append(at, static_cast<std::size_t>(reference + kLongestReference - at));
}

}  // namespace quillpress
