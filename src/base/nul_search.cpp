#include "base/nul_search.h"

#include <cstring>

#include "base/processor.h"

#if defined(QUILLPRESS_AVX2) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUILLPRESS_NUL_SEARCH_AVX2 1
#endif

namespace quillpress {

namespace {

#ifdef QUILLPRESS_NUL_SEARCH_AVX2
// The least of `least` and the block of 32 bytes at `at`, place by place: one instruction, whose
// operand is the block's load.
[[gnu::target("avx2"), gnu::always_inline]] inline void Least(__m256i& least, const char* at) {
  least = _mm256_min_epu8(least, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
}

// The least byte of each place of the blocks of 32 bytes, and one test at the end. (At least 32
// bytes: the last block may overlap the one before.) One chain of minimums is enough: each takes a
// cycle, as a load does.
[[gnu::target("avx2")]] bool HoldsNulAvx2(const char* bytes, std::size_t n) {
  const char* const last = bytes + n - 32;
  __m256i least = _mm256_set1_epi8(-1);
  // Sixteen blocks a step, written out (a loop here is not unrolled at -O2): the loop's own
  // instructions are then a sixth of them.
  for (const char* const steps = bytes + (n - 32) / 512 * 512; bytes != steps; bytes += 512) {
    Least(least, bytes);
    Least(least, bytes + 32);
    Least(least, bytes + 64);
    Least(least, bytes + 96);
    Least(least, bytes + 128);
    Least(least, bytes + 160);
    Least(least, bytes + 192);
    Least(least, bytes + 224);
    Least(least, bytes + 256);
    Least(least, bytes + 288);
    Least(least, bytes + 320);
    Least(least, bytes + 352);
    Least(least, bytes + 384);
    Least(least, bytes + 416);
    Least(least, bytes + 448);
    Least(least, bytes + 480);
  }
  for (; bytes < last; bytes += 32)
    Least(least, bytes);
  Least(least, last);
  const __m256i nul = _mm256_cmpeq_epi8(least, _mm256_setzero_si256());
  return _mm256_testz_si256(nul, nul) == 0;
}
#endif

}  // namespace

bool HoldsNul(const char* bytes, std::size_t n) {
#ifdef QUILLPRESS_NUL_SEARCH_AVX2
  if (n >= 32 && HasAvx2()) return HoldsNulAvx2(bytes, n);
#endif
  return n > 0 && std::memchr(bytes, 0, n) != nullptr;
}

}  // namespace quillpress
