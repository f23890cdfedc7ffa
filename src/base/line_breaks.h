#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUILLPRESS_SSE2 1
#endif

namespace quillpress {

// One bit per byte of the (up to) 64 bytes at `p`, of which `n` are there: set for the bytes `a`
// and `b`. Bytes past `n` count as neither.
inline std::uint64_t MaskOf(const unsigned char* p, std::size_t n, char a, char b) {
  std::uint64_t mask = 0;
#ifdef QUILLPRESS_SSE2
  if (n >= 64) {
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    for (int k = 0; k < 4; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb));
      mask |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hit))} << (16 * k);
    }
    return mask;
  }
#endif
  n = n < 64 ? n : 64;
  for (std::size_t k = 0; k < n; ++k) {
    mask |= static_cast<std::uint64_t>(p[k] == static_cast<unsigned char>(a) ||
                                       p[k] == static_cast<unsigned char>(b))
            << k;
  }
  return mask;
}

// The line breaks (CR and LF) among the (up to) 64 bytes at `p`, of which `n` are there.
inline std::uint64_t BreakMask(const unsigned char* p, std::size_t n) {
  return MaskOf(p, n, '\r', '\n');
}

// The number of lines that a block of 64 breaks ends, whose CRs are `cr`: one per CR and one per
// LF that no CR of the block goes before. (Counted without a call: the baseline x86-64 has no
// instruction for it.)
inline std::uint64_t LinesOfBreaks(std::uint64_t cr) {
  std::uint64_t lfAfterCr = (cr << 1) & ~cr;
  lfAfterCr -= (lfAfterCr >> 1) & 0x5555555555555555u;
  lfAfterCr = (lfAfterCr & 0x3333333333333333u) + ((lfAfterCr >> 2) & 0x3333333333333333u);
  lfAfterCr = (lfAfterCr + (lfAfterCr >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return 64 - ((lfAfterCr * 0x0101010101010101u) >> 56);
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

  std::uint64_t MaskAt(std::size_t at) const {
    return BreakMask(reinterpret_cast<const unsigned char*>(data_ + at), size_ - at);
  }

  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t base_ = 0;
  std::uint64_t mask_ = 0;
};

// Splits bytes that come in consecutive chunks into lines with the line-list rules (see
// LineReader), and tells of each line only its length and its last byte: all that counting lines,
// with or without joining, needs. A block of 64 bytes costs a few vector instructions, a line a
// bit test, and a block of nothing but breaks (empty lines) a few instructions for all its lines.
class LineShapes {
 public:
  // Calls onLine(length, lastByte) for each line that a break in `bytes` ends (lastByte -1 for an
  // empty line), or onEmptyLines(count) for several empty lines at once.
  template <typename OnLine, typename OnEmptyLines>
  void feed(std::string_view bytes, OnLine&& onLine, OnEmptyLines&& onEmptyLines) {
    const auto* const p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t start = 0;  // where the line being read starts (or goes on) in `bytes`
    if (crBefore_ && n > 0) {
      crBefore_ = false;
      if (p[0] == '\n') start = 1;  // the rest of a CR LF
    }
    // Past a CR: the next line starts after an LF that completes a CR LF.
    const auto startAfter = [&](std::size_t q) {
      start = q + 1;
      if (p[q] != '\r') return;
      if (q + 1 < n) {
        start += p[q + 1] == '\n' ? 1 : 0;
      } else {
        crBefore_ = true;
      }
    };
    for (std::size_t i = 0; i < n; i += 64) {
      std::uint64_t mask = BreakMask(p + i, n - i);
      if (mask == ~std::uint64_t{0} && start == i && length_ == 0) {
        // Nothing but breaks: empty lines only.
        onEmptyLines(LinesOfBreaks(MaskOf(p + i, 64, '\r', '\r')));
        startAfter(i + 63);
        continue;
      }
      for (; mask != 0; mask &= mask - 1) {
        const std::size_t q = i + static_cast<std::size_t>(std::countr_zero(mask));
        if (q < start) continue;  // the LF of a CR LF
        const std::uint64_t length = length_ + (q - start);
        const int lastByte = q > start ? p[q - 1] : length_ > 0 ? lastByte_ : -1;
        length_ = 0;
        onLine(length, lastByte);
        startAfter(q);
      }
    }
    if (start < n) {
      length_ += n - start;
      lastByte_ = p[n - 1];
    }
  }

  // At the end of the bytes: calls onLine for a last line that no break ends.
  template <typename OnLine>
  void finish(OnLine&& onLine) {
    if (length_ > 0) onLine(length_, lastByte_);
    length_ = 0;
    crBefore_ = false;
  }

 private:
  std::uint64_t length_ = 0;  // of the line being read, so far
  int lastByte_ = -1;         // its last byte so far
  bool crBefore_ = false;     // the bytes before ended in CR: an LF first completes its break
};

}  // namespace quillpress
