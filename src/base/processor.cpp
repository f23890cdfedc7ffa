#include "base/processor.h"

#include <cstdlib>

namespace quillpress {

bool HasAvx2() {
#ifdef QUILLPRESS_AVX2
  // Asked when first needed, not while the program starts, when the answer may not be known yet.
  static const bool avx2 = [] {
    if (std::getenv("QUILLPRESS_NO_AVX2") != nullptr) return false;
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return avx2;
#else
  return false;
#endif
}

bool HasSse42() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool sse42 = [] {
    if (std::getenv("QUILLPRESS_NO_AVX2") != nullptr) return false;
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.2") != 0;
  }();
  return sse42;
#else
  return false;
#endif
}

}  // namespace quillpress
