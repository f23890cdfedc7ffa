#include "base/fingerprint.h"

#include <array>
#include <cstring>

#include "base/processor.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <nmmintrin.h>
#define QUILLPRESS_CRC32_INSTRUCTION 1
#endif

namespace quillpress {

namespace {

// CRC-32C (Castagnoli, reflected polynomial 0x82F63B78), a byte at a time.
constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit)
      c = (c >> 1) ^ ((c & 1) != 0 ? 0x82F63B78u : 0u);
    table[i] = c;
  }
  return table;
}();

std::uint32_t CrcBytes(std::uint32_t crc, const char* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    crc = (crc >> 8) ^ kCrcTable[(crc ^ static_cast<unsigned char>(bytes[i])) & 0xFF];
  return crc;
}

// The pairs of words of `pairs` × 16 bytes, one word into each CRC.
void CrcPairsPlain(std::uint32_t& even, std::uint32_t& odd, const char* bytes, std::size_t pairs) {
  for (std::size_t i = 0; i < pairs; ++i, bytes += 16) {
    even = CrcBytes(even, bytes, 8);
    odd = CrcBytes(odd, bytes + 8, 8);
  }
}

#ifdef QUILLPRESS_CRC32_INSTRUCTION
// The same with the CRC32 instruction (SSE 4.2, on every x86-64 processor since 2008), eight
// bytes an instruction; the two CRCs do not wait for each other.
[[gnu::target("sse4.2")]] void CrcPairsSse42(std::uint32_t& even, std::uint32_t& odd,
                                             const char* bytes, std::size_t pairs) {
  std::uint64_t a = even;
  std::uint64_t b = odd;
  const auto word = [](const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  };
  // Eight pairs a step: the loop's own instructions are then a fifth of them.
  for (; pairs >= 8; pairs -= 8, bytes += 128) {
    for (int i = 0; i < 128; i += 16) {
      a = _mm_crc32_u64(a, word(bytes + i));
      b = _mm_crc32_u64(b, word(bytes + i + 8));
    }
  }
  for (; pairs > 0; --pairs, bytes += 16) {
    a = _mm_crc32_u64(a, word(bytes));
    b = _mm_crc32_u64(b, word(bytes + 8));
  }
  even = static_cast<std::uint32_t>(a);
  odd = static_cast<std::uint32_t>(b);
}
#endif

void CrcPairs(std::uint32_t& even, std::uint32_t& odd, const char* bytes, std::size_t pairs) {
#ifdef QUILLPRESS_CRC32_INSTRUCTION
  if (HasSse42()) {
    CrcPairsSse42(even, odd, bytes, pairs);
    return;
  }
#endif
  CrcPairsPlain(even, odd, bytes, pairs);
}

}  // namespace

void Fingerprint::add(const char* bytes, std::size_t n) {
  if (tailSize_ > 0) {
    const std::size_t taken = std::min(n, kPair - tailSize_);
    std::memcpy(tail_ + tailSize_, bytes, taken);
    tailSize_ += taken;
    bytes += taken;
    n -= taken;
    if (tailSize_ < kPair) return;
    CrcPairs(even_, odd_, tail_, 1);
    tailSize_ = 0;
  }
  CrcPairs(even_, odd_, bytes, n / kPair);
  tailSize_ = n % kPair;
  std::memcpy(tail_, bytes + n - tailSize_, tailSize_);
}

std::uint64_t Fingerprint::value() const {
  const std::size_t evenPart = std::min<std::size_t>(tailSize_, 8);
  const std::uint32_t even = ~CrcBytes(even_, tail_, evenPart);
  const std::uint32_t odd = ~CrcBytes(odd_, tail_ + evenPart, tailSize_ - evenPart);
  return std::uint64_t{even} << 32 | odd;
}

}  // namespace quillpress
