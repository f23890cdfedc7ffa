#pragma once

// Eight bytes at a time: the line stages skip the long stretches of text that hold nothing for
// them by testing a whole 64-bit word for the few bytes they care about. Plain integer code, so
// it behaves the same on every processor; only whether a word holds such a byte is used, never
// where in the word it lies, so byte order does not matter.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quillpress::scan {

constexpr std::size_t kWordBytes = 8;
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
// OR-ing this folds ASCII capitals to small letters. It maps a few other bytes too (0x1E to '>'),
// so a word test after folding may report bytes that an exact test then rejects.
constexpr std::uint64_t kFold = 0x2020202020202020ull;

inline std::uint64_t Load(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The high bit of every byte of `word` that equals `c`, and no other bit.
inline std::uint64_t BytesEqual(std::uint64_t word, char c) {
  const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

}  // namespace quillpress::scan
