#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/byte_blocks.h"

namespace quillpress {

namespace breaks {
inline namespace QUILLPRESS_BLOCKS_KIND {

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

// The number of lines that a block of 64 breaks ends, whose CRs are `cr`: one per CR and one per
// LF that no CR of the block goes before.
inline std::uint64_t LinesOfBreaks(std::uint64_t cr) {
  return 64 - CountBits((cr << 1) & ~cr);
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
