#include "base/processor.h"

#include <cstdlib>

namespace quillpress {

namespace {

// What `supports` says of the processor, unless QUILLPRESS_NO_AVX2 keeps to the code that every
// x86-64 processor runs. Asked when first needed, not while the program starts, when the answer
// may not be known yet.
template <typename Supports>
[[maybe_unused]] bool Wider(Supports supports) {
  if (std::getenv("QUILLPRESS_NO_AVX2") != nullptr) return false;
  __builtin_cpu_init();
  return supports();
}

}  // namespace

bool HasAvx2() {
#ifdef QUILLPRESS_AVX2
  // (The code built for AVX2 uses BMI1 too, which every processor with AVX2 has.)
  static const bool avx2 = Wider(
      [] { return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("bmi") != 0; });
  return avx2;
#else
  return false;
#endif
}

bool HasSse42() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool sse42 = Wider([] { return __builtin_cpu_supports("sse4.2") != 0; });
  return sse42;
#else
  return false;
#endif
}

}  // namespace quillpress
