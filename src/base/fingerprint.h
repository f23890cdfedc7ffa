#pragma once

#include <cstddef>
#include <cstdint>

namespace quillpress {

// A fast, non-cryptographic fingerprint of bytes handed over in pieces: the same bytes give the
// same value however they are cut. It tells two readings of a file apart, not an adversary's
// forgery.
//
// The value is made of four CRC-32C, one of every fourth 8-byte word of the bytes (the last word
// may be shorter), the third taken into the first and the fourth into the second (each advanced by
// 32 bits): a change within 32 bits is always seen, any other all but about once in 2^32 times. On
// x86-64 the processor's CRC32 instruction takes 8 bytes at a time, about 0.13 instructions a byte
// (the one-reading path passes over every byte twice).
class Fingerprint {
 public:
  // Starts again, as if no bytes had been added.
  void reset() { *this = Fingerprint(); }
  void add(const char* bytes, std::size_t n);
  // The fingerprint of the bytes added since the last reset.
  std::uint64_t value() const;

 private:
  static constexpr std::size_t kGroup = 32;  // a word for each CRC
  std::uint32_t lanes_[4] = {~std::uint32_t{0}, ~std::uint32_t{0}, ~std::uint32_t{0},
                             ~std::uint32_t{0}};
  char tail_[kGroup] = {};  // the bytes of a group not yet complete
  std::size_t tailSize_ = 0;
};

}  // namespace quillpress
