#pragma once

// Block tests for the line stages: most of a line holds nothing that a stage must change, so the
// stages test sixteen bytes at a time for the few bytes they care about and look at single bytes
// only in the blocks where such a byte shows up.
//
// Each test is a plain loop over one fixed-size block that sets a flag per byte; compilers turn
// such loops into a few vector instructions, and where one does not the loop is still correct.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quillpress::scan {

constexpr std::size_t kBlock = 16;

// Whether any of the block's per-byte flags is set.
inline bool AnySet(const unsigned char (&flags)[kBlock]) {
  static_assert(kBlock == 2 * sizeof(std::uint64_t));
  std::uint64_t low;
  std::uint64_t high;
  std::memcpy(&low, flags, sizeof low);
  std::memcpy(&high, flags + sizeof low, sizeof high);
  return (low | high) != 0;
}

// ASCII case folding for the block tests: OR-ing 0x20 turns capitals into small letters. It maps
// a few other bytes onto letters and signs too (0x1E onto '>'), so a test on folded bytes may
// report a byte that an exact test then rejects, never the other way round.
constexpr unsigned char Fold(unsigned char c) {
  return c | 0x20;
}

}  // namespace quillpress::scan
