#pragma once

#include <cstddef>

namespace quillpress {

// Adds `n` bytes to an XXH3 state (an XXH3_state_t) with XXH3's own AVX2 loops, which take 32
// bytes a step where its SSE2 ones take 16; the state and the value are the same either way. Call
// it only where the processor has AVX2.
void Xxh3UpdateAvx2(void* state, const char* bytes, std::size_t n);

}  // namespace quillpress
