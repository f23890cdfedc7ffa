#pragma once

// Block tests for the line stages: most of a line holds nothing that a stage must change, so the
// stages test sixteen bytes at a time for the few bytes they care about and look at single bytes
// only where such a byte shows up. Each test gives a mask with one bit per byte of the block.
//
// On x86-64 the tests are a few SSE2 instructions; elsewhere a plain loop gives the same masks.

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUILLPRESS_SCAN_SSE2 1
#endif

namespace quillpress::scan {

constexpr std::size_t kBlock = 16;
// The trigger test reads this many bytes past its block: the rest of a three-letter sequence.
constexpr std::size_t kTriggerAhead = 2;

// What a block test looks for besides the markup characters.
struct WorkBytes {
  bool markup = false;     // < > & "
  bool highBytes = false;  // every byte above 0x7F
  bool markers = false;    // _ *
  bool utf8Leads = false;  // only the bytes that begin a UTF-8 character (0xC0 and above)
};

#ifdef QUILLPRESS_SCAN_SSE2

inline __m128i Load(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline __m128i Is(__m128i v, char c) {
  return _mm_cmpeq_epi8(v, _mm_set1_epi8(c));
}
inline std::uint32_t Bits(__m128i v) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(v));
}

// Bytes where "ttp" or "www" (any case) starts, and with `markupWords` every ">": the places
// near which "http", "www", "i>" or "strong>" may stand. ASCII folding by OR-ing 0x20 maps a few
// other bytes onto letters too, so the mask may show a place that an exact test then rejects,
// never the other way round.
inline std::uint32_t TriggerMask(const unsigned char* p, bool markupWords) {
  const __m128i fold = _mm_set1_epi8(0x20);
  const __m128i raw = Load(p);
  const __m128i a = _mm_or_si128(raw, fold);
  const __m128i b = _mm_or_si128(Load(p + 1), fold);
  const __m128i c = _mm_or_si128(Load(p + 2), fold);
  const __m128i ttp = _mm_and_si128(_mm_and_si128(Is(a, 't'), Is(b, 't')), Is(c, 'p'));
  const __m128i www = _mm_and_si128(_mm_and_si128(Is(a, 'w'), Is(b, 'w')), Is(c, 'w'));
  std::uint32_t mask = Bits(_mm_or_si128(ttp, www));
  if (markupWords) mask |= Bits(Is(raw, '>'));
  return mask;
}

// Bytes that the escaper or the emphasis stage may change.
inline std::uint32_t WorkMask(const unsigned char* p, WorkBytes work) {
  const __m128i v = Load(p);
  __m128i hits = _mm_setzero_si128();
  if (work.markup) {
    hits = _mm_or_si128(_mm_or_si128(Is(v, '<'), Is(v, '>')), _mm_or_si128(Is(v, '&'), Is(v, '"')));
  }
  if (work.markers) hits = _mm_or_si128(hits, _mm_or_si128(Is(v, '_'), Is(v, '*')));
  if (work.utf8Leads) {
    const __m128i top = _mm_set1_epi8(static_cast<char>(0xC0));
    hits = _mm_or_si128(hits, _mm_cmpeq_epi8(_mm_and_si128(v, top), top));
  }
  std::uint32_t mask = Bits(hits);
  if (work.highBytes) mask |= Bits(v);  // the top bit of every byte
  return mask;
}

#else

inline std::uint32_t TriggerMask(const unsigned char* p, bool markupWords) {
  std::uint32_t mask = 0;
  for (std::size_t k = 0; k < kBlock; ++k) {
    const unsigned char a = p[k] | 0x20;
    const unsigned char b = p[k + 1] | 0x20;
    const unsigned char c = p[k + 2] | 0x20;
    const bool hit = (a == 't' && b == 't' && c == 'p') || (a == 'w' && b == 'w' && c == 'w') ||
                     (markupWords && p[k] == '>');
    mask |= static_cast<std::uint32_t>(hit) << k;
  }
  return mask;
}

inline std::uint32_t WorkMask(const unsigned char* p, WorkBytes work) {
  std::uint32_t mask = 0;
  for (std::size_t k = 0; k < kBlock; ++k) {
    const unsigned char c = p[k];
    const bool hit = (work.markup && (c == '<' || c == '>' || c == '&' || c == '"')) ||
                     (work.highBytes && c >= 0x80) || (work.utf8Leads && c >= 0xC0) ||
                     (work.markers && (c == '_' || c == '*'));
    mask |= static_cast<std::uint32_t>(hit) << k;
  }
  return mask;
}

#endif

}  // namespace quillpress::scan
