// XXH3 compiled for AVX2. Everything this file compiles is XXH3's (static, from its header alone)
// or the one function below: nothing built here for AVX2 can stand in for code that the rest of the
// program runs on a processor without it.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "base/xxh3_avx2.h"

namespace quillpress {

void Xxh3UpdateAvx2(void* state, const char* bytes, std::size_t n) {
  (void)XXH3_64bits_update(static_cast<XXH3_state_t*>(state), bytes, n);
}

}  // namespace quillpress
