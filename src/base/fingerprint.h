#pragma once

#include <cstddef>
#include <cstdint>

namespace quillpress {

// A fast, non-cryptographic fingerprint of bytes handed over in pieces: the same bytes give the
// same value however they are cut. It tells two readings of a file apart, not an adversary's
// forgery.
//
// The value is two CRC-32C, one of the even and one of the odd 8-byte words of the bytes (the last
// word may be shorter), the even ones' in the high half: a change within 32 bits is always seen,
// any other all but once in 2^32 times (in 2^64 where it touches both kinds of word). On x86-64
// the processor's CRC32 instruction takes 8 bytes at a time (about 0.17 instructions a byte: the
// one-reading path passes over every byte twice).
class Fingerprint {
 public:
  // Starts again, as if no bytes had been added.
  void reset() { *this = Fingerprint(); }
  void add(const char* bytes, std::size_t n);
  // The fingerprint of the bytes added since the last reset.
  std::uint64_t value() const;

 private:
  static constexpr std::size_t kPair = 16;  // an even and an odd word
  std::uint32_t even_ = ~std::uint32_t{0};
  std::uint32_t odd_ = ~std::uint32_t{0};
  char tail_[kPair] = {};  // the bytes of a pair not yet complete
  std::size_t tailSize_ = 0;
};

}  // namespace quillpress
