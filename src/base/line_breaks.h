#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUILLPRESS_SSE2 1
#endif

namespace quillpress {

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
    if (from >= size_) return size_;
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

 private:
  static constexpr std::size_t kWindow = 64;

  // One bit per byte of the window at `at`: set for CR and LF. Bytes past the span count as none.
  std::uint64_t MaskAt(std::size_t at) const {
    const auto* p = reinterpret_cast<const unsigned char*>(data_ + at);
    std::uint64_t mask = 0;
    if (size_ - at >= kWindow) {
#ifdef QUILLPRESS_SSE2
      const __m128i cr = _mm_set1_epi8('\r');
      const __m128i lf = _mm_set1_epi8('\n');
      for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf));
        mask |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hit))} << (16 * k);
      }
      return mask;
#endif
    }
    const std::size_t n = size_ - at < kWindow ? size_ - at : kWindow;
    for (std::size_t k = 0; k < n; ++k) {
      mask |= static_cast<std::uint64_t>((p[k] == 0x0D) | (p[k] == 0x0A)) << k;
    }
    return mask;
  }

  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t base_ = 0;
  std::uint64_t mask_ = 0;
};

}  // namespace quillpress
