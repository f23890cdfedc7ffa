#include "base/fingerprint.h"

// Header-only: the functions are compiled here, so no library is linked (nor shipped on Windows).
#define XXH_INLINE_ALL
#include <xxhash.h>

#ifdef QUILLPRESS_XXH3_AVX2
#include "base/xxh3_avx2.h"
#endif

namespace quillpress {

struct Fingerprint::State {
  XXH3_state_t xxh3;
};

Fingerprint::Fingerprint() : state_(std::make_unique<State>()) {
  reset();
}

Fingerprint::~Fingerprint() = default;

void Fingerprint::reset() {
  (void)XXH3_64bits_reset(&state_->xxh3);
}

namespace {

#ifdef QUILLPRESS_XXH3_AVX2
// Asked once: the processor does not change while the program runs. (Asked when first needed, not
// while the program starts, when the answer may not be known yet.)
bool HasAvx2() {
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return avx2;
}
#endif

}  // namespace

void Fingerprint::add(const char* bytes, std::size_t n) {
#ifdef QUILLPRESS_XXH3_AVX2
  // Every input byte passes here twice, one reading each: the wider loops halve the instructions.
  if (HasAvx2()) {
    Xxh3UpdateAvx2(&state_->xxh3, bytes, n);
    return;
  }
#endif
  (void)XXH3_64bits_update(&state_->xxh3, bytes, n);
}

std::uint64_t Fingerprint::value() const {
  return XXH3_64bits_digest(&state_->xxh3);
}

}  // namespace quillpress
