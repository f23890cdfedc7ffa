#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "base/byte_blocks.h"

namespace quillpress {

namespace breaks {
inline namespace QUILLPRESS_BLOCKS_KIND {

// The step of a line's end: the rule of line breaks stated at the top of base/line_reader.h, in
// the one form that every loop reading lines calls. A line ends at the first byte of its break,
// and the next line starts where the break ends, Length() bytes on.

// What Length() gives for a CR that ends the bytes read while more bytes may follow them: an LF
// among those may yet make it a CR LF, so where the break ends is not known yet.
inline constexpr std::size_t kUnsettled = 0;

// The length of the line break whose first byte (a CR or an LF) is at `at`, when a byte follows
// it in the bytes read: 2 for a CR LF, else 1 (an LF followed by a CR is two breaks).
template <typename Byte>
[[gnu::always_inline]] constexpr std::size_t Length(const Byte* bytes, std::size_t at) {
  // (One compare of two bytes at run time.)
  if (std::is_constant_evaluated()) {
    return 1 + std::size_t{bytes[at] == '\r' && bytes[at + 1] == '\n'};
  }
  return 1 + std::size_t{std::memcmp(bytes + at, "\r\n", 2) == 0};
}

// The length of the line break at `at` of the `filled` bytes read at `bytes`, or kUnsettled;
// `more`: bytes may follow those read (the source has not ended). A break that ends the source
// ends there, and no line follows it: a break at the very end adds no empty line.
template <typename Byte>
[[gnu::always_inline]] constexpr std::size_t Length(const Byte* bytes, std::size_t at,
                                                    std::size_t filled, bool more) {
  // (An LF is told apart first: it needs no look at what follows.)
  if (bytes[at] != '\r') return 1;
  if (at + 1 < filled) return Length(bytes, at);
  return more ? kUnsettled : 1;
}

// How far the break of a CR that ended the bytes read before `bytes` (unsettled then) goes on
// into them: past an LF that makes it a CR LF (1), else not at all (0).
template <typename Byte>
[[gnu::always_inline]] constexpr std::size_t LengthAfterCr(const Byte* bytes) {
  const Byte pair[2] = {'\r', bytes[0]};
  return Length(pair, 0) - 1;
}

// The step over the breaks of up to 64 bytes at once, for the loops that find them as masks of
// bits: the LFs whose break began at the byte before (the CR of a CR LF), which end no line of
// their own. `cr` and `lf` are the CRs and LFs, one bit per byte; `crBefore` is 1 when the byte
// before the first is a CR. Its one term is the one pair of break bytes that Length() makes one
// break (tests/base/line_breaks_test.cpp checks it against Length() byte by byte).
constexpr std::uint64_t LfsOfCrLfs(std::uint64_t cr, std::uint64_t lf, std::uint64_t crBefore) {
  constexpr char kCrLf[] = "\r\n";
  constexpr char kLfCr[] = "\n\r";
  constexpr char kCrCr[] = "\r\r";
  constexpr char kLfLf[] = "\n\n";
  static_assert(Length(kLfCr, 0) == 1 && Length(kCrCr, 0) == 1 && Length(kLfLf, 0) == 1,
                "a pair of break bytes other than CR LF that is one break needs a term here");
  constexpr bool kCrLfIsOneBreak = Length(kCrLf, 0) == 2;
  return kCrLfIsOneBreak ? lf & (cr << 1 | crBefore) : 0;
}

// The tests of line breaks with the blocks of the file that compiles them (base/byte_blocks.h):
// a file compiled for AVX2 gets its own, in a namespace of their own, and a loop written as a
// template over them (LineReader::forEachLine, LineReader::gatherLines) runs with either.
struct Blocks {
  // One bit per byte of the (up to) 64 bytes at `p`, of which `n` are there: set for the bytes
  // `a` and `b`. Bytes past `n` count as neither.
  static std::uint64_t Mask(const unsigned char* p, std::size_t n, unsigned char a,
                            unsigned char b) {
    if (n >= 64) {
      // Written out: a loop here is not unrolled at -O2, and this runs once per 64 bytes of text.
      if constexpr (blocks::kBlock == 32) {
        return std::uint64_t{blocks::EitherMask(p, a, b)} |
               std::uint64_t{blocks::EitherMask(p + 32, a, b)} << 32;
      } else {
        return std::uint64_t{blocks::EitherMask(p, a, b)} |
               std::uint64_t{blocks::EitherMask(p + 16, a, b)} << 16 |
               std::uint64_t{blocks::EitherMask(p + 32, a, b)} << 32 |
               std::uint64_t{blocks::EitherMask(p + 48, a, b)} << 48;
      }
    }
    std::uint64_t mask = 0;
    for (std::size_t k = 0; k < n; ++k)
      mask |= static_cast<std::uint64_t>(p[k] == a || p[k] == b) << k;
    return mask;
  }

  // Copies the 32 bytes at `p` to `to` and finds the line breaks (CR and LF) among them, one bit
  // per byte: gathering a line as its end is searched costs little more than the search.
  static std::uint32_t CopyBreaks32(const unsigned char* p, char* to) {
    const auto breaks = [](blocks::Block v) {
      return blocks::Bits(blocks::Or(blocks::Equal(v, '\r'), blocks::Equal(v, '\n')));
    };
    const blocks::Block a = blocks::Load(p);
    blocks::Store(to, a);
    if constexpr (blocks::kBlock == 32) {
      return breaks(a);
    } else {
      const blocks::Block b = blocks::Load(p + blocks::kBlock);
      blocks::Store(to + blocks::kBlock, b);
      return breaks(a) | breaks(b) << blocks::kBlock;
    }
  }
};

}  // namespace QUILLPRESS_BLOCKS_KIND
}  // namespace breaks

// One bit per byte of the (up to) 64 bytes at `p`, of which `n` are there: set for the bytes `a`
// and `b`. Bytes past `n` count as neither.
inline std::uint64_t MaskOf(const unsigned char* p, std::size_t n, char a, char b) {
  return breaks::Blocks::Mask(p, n, static_cast<unsigned char>(a), static_cast<unsigned char>(b));
}

// The line breaks (CR and LF) among the (up to) 64 bytes at `p`, of which `n` are there.
inline std::uint64_t BreakMask(const unsigned char* p, std::size_t n) {
  return MaskOf(p, n, '\r', '\n');
}

// The number of bits set. (Counted without a call: the baseline x86-64 has no instruction for
// it.)
inline std::uint64_t CountBits(std::uint64_t bits) {
  bits -= (bits >> 1) & 0x5555555555555555u;
  bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return (bits * 0x0101010101010101u) >> 56;
}

// The number of lines that a block of 64 breaks ends, whose CRs are `cr`, after a line that ended
// before it: one per break byte that is not the LF of a CR LF.
inline std::uint64_t LinesOfBreaks(std::uint64_t cr) {
  return CountBits(~breaks::LfsOfCrLfs(cr, ~cr, 0));
}

// The CRs and the LFs among the (up to) 64 bytes at `p`, of which `n` are there, one bit per byte.
struct BreakBits {
  std::uint64_t cr = 0;
  std::uint64_t lf = 0;
};

inline BreakBits BreakBitsOf(const unsigned char* p, std::size_t n) {
  BreakBits bits;
  if (n >= 64) {
    // Written out, as in MaskOf; one load for both tests.
    const auto add = [&](std::size_t k) {
      const blocks::Block v = blocks::Load(p + k);
      bits.cr |= std::uint64_t{blocks::Bits(blocks::Equal(v, '\r'))} << k;
      bits.lf |= std::uint64_t{blocks::Bits(blocks::Equal(v, '\n'))} << k;
    };
    add(0);
    add(16);
    add(32);
    add(48);
    return bits;
  }
  for (std::size_t k = 0; k < n; ++k) {
    bits.cr |= std::uint64_t{p[k] == '\r'} << k;
    bits.lf |= std::uint64_t{p[k] == '\n'} << k;
  }
  return bits;
}

// Finds the line breaks (CR or LF) in a span of bytes. It keeps a bit mask of the breaks in a
// window of 64 bytes, so that dense breaks (a file of empty or very short lines) cost a bit test
// each, and a long line a few vector instructions per 64 bytes.
class BreakFinder {
 public:
  BreakFinder() = default;
  BreakFinder(const char* data, std::size_t size) { reset(data, size); }

  void reset(const char* data, std::size_t size) {
    data_ = data;
    size_ = size;
    base_ = 0;
    mask_ = size > 0 ? MaskAt(0) : 0;
  }

  // The position of the first CR or LF at or after `from`, or the span's size when there is
  // none. Calls go forward: `from` never falls before an earlier call's `from`.
  std::size_t find(std::size_t from) {
    if (from - base_ < kWindow) {
      const std::uint64_t ahead = mask_ >> (from - base_);
      if (ahead != 0) return from + static_cast<std::size_t>(std::countr_zero(ahead));
    }
    return findFurther(from);
  }

 private:
  static constexpr std::size_t kWindow = 64;

  // find() past the window at hand. (Kept out of the callers' loops, which it would only crowd.)
  [[gnu::noinline]] std::size_t findFurther(std::size_t from) {
    if (from >= size_) return size_;
    // The break is past the window at hand, as it mostly is for lines of 64 bytes or more: the
    // next window, when it is whole and holds a break.
    if (from - base_ < kWindow && size_ - base_ >= 2 * kWindow) {
      base_ += kWindow;
      mask_ = BreakMask(reinterpret_cast<const unsigned char*>(data_ + base_), kWindow);
      if (mask_ != 0) return base_ + static_cast<std::size_t>(std::countr_zero(mask_));
      from = base_;
    }
    // Windows sit at multiples of 64 from the span's start, so that neighbouring short lines
    // share one.
    const std::size_t window = from & ~(kWindow - 1);
    if (window != base_) {
      base_ = window;
      mask_ = MaskAt(window);
    }
    for (;;) {
      const std::uint64_t ahead = mask_ >> (from - base_);
      if (ahead != 0) return from + static_cast<std::size_t>(std::countr_zero(ahead));
      base_ += kWindow;
      if (base_ >= size_) return size_;
      from = base_;
      mask_ = MaskAt(base_);
    }
  }

  std::uint64_t MaskAt(std::size_t at) const {
    return BreakMask(reinterpret_cast<const unsigned char*>(data_ + at), size_ - at);
  }

  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t base_ = 0;
  std::uint64_t mask_ = 0;
};

}  // namespace quillpress
