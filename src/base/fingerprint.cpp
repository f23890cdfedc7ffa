#include "base/fingerprint.h"

// Header-only: the functions are compiled here, so no library is linked (nor shipped on Windows).
#define XXH_INLINE_ALL
#include <xxhash.h>

#ifdef QUILLPRESS_AVX2
#include "base/processor.h"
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

void Fingerprint::add(const char* bytes, std::size_t n) {
#ifdef QUILLPRESS_AVX2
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
