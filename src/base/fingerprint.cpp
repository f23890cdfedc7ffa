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

// The groups of `groups` × 32 bytes, word k of each into CRC k.
void CrcGroupsPlain(std::uint32_t (&lanes)[4], const char* bytes, std::size_t groups) {
  for (std::size_t i = 0; i < groups; ++i, bytes += 32) {
    for (int k = 0; k < 4; ++k)
      lanes[k] = CrcBytes(lanes[k], bytes + 8 * k, 8);
  }
}

#ifdef QUILLPRESS_CRC32_INSTRUCTION
struct Crcs {
  std::uint64_t c0, c1, c2, c3;
};

[[gnu::target("sse4.2"), gnu::always_inline]] inline std::uint64_t CrcWord(std::uint64_t crc,
                                                                           const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, 8);
  return _mm_crc32_u64(crc, word);
}

// One group into the four CRCs, word k into CRC k.
[[gnu::target("sse4.2"), gnu::always_inline]] inline void CrcGroupSse42(Crcs& crcs,
                                                                        const char* at) {
  crcs.c0 = CrcWord(crcs.c0, at);
  crcs.c1 = CrcWord(crcs.c1, at + 8);
  crcs.c2 = CrcWord(crcs.c2, at + 16);
  crcs.c3 = CrcWord(crcs.c3, at + 24);
}

[[gnu::target("sse4.2"), gnu::always_inline]] inline void CrcFourGroupsSse42(Crcs& crcs,
                                                                             const char* at) {
  CrcGroupSse42(crcs, at);
  CrcGroupSse42(crcs, at + 32);
  CrcGroupSse42(crcs, at + 64);
  CrcGroupSse42(crcs, at + 96);
}

// The groups with the CRC32 instruction (SSE 4.2, on every x86-64 processor since 2008), eight
// bytes an instruction; the four CRCs do not wait for each other, so the instruction's latency is
// hidden. They are four named fields, not an array walked by a loop, which GCC kept in memory
// (seven instructions a word instead of about one).
[[gnu::target("sse4.2")]] void CrcGroupsSse42(std::uint32_t (&lanes)[4], const char* bytes,
                                              std::size_t groups) {
  Crcs crcs{lanes[0], lanes[1], lanes[2], lanes[3]};
  // 32 groups a step, written out: the loop's own three instructions are then one in 44.
  for (const char* const steps = bytes + groups / 32 * 1024; bytes != steps; bytes += 1024) {
    CrcFourGroupsSse42(crcs, bytes);
    CrcFourGroupsSse42(crcs, bytes + 128);
    CrcFourGroupsSse42(crcs, bytes + 256);
    CrcFourGroupsSse42(crcs, bytes + 384);
    CrcFourGroupsSse42(crcs, bytes + 512);
    CrcFourGroupsSse42(crcs, bytes + 640);
    CrcFourGroupsSse42(crcs, bytes + 768);
    CrcFourGroupsSse42(crcs, bytes + 896);
  }
  groups %= 32;
  for (; groups > 0; --groups, bytes += 32)
    CrcGroupSse42(crcs, bytes);
  lanes[0] = static_cast<std::uint32_t>(crcs.c0);
  lanes[1] = static_cast<std::uint32_t>(crcs.c1);
  lanes[2] = static_cast<std::uint32_t>(crcs.c2);
  lanes[3] = static_cast<std::uint32_t>(crcs.c3);
}
#endif

void CrcGroups(std::uint32_t (&lanes)[4], const char* bytes, std::size_t groups) {
#ifdef QUILLPRESS_CRC32_INSTRUCTION
  if (HasSse42()) {
    CrcGroupsSse42(lanes, bytes, groups);
    return;
  }
#endif
  CrcGroupsPlain(lanes, bytes, groups);
}

}  // namespace

void Fingerprint::add(const char* bytes, std::size_t n) {
  if (tailSize_ > 0) {
    const std::size_t taken = std::min(n, kGroup - tailSize_);
    std::memcpy(tail_ + tailSize_, bytes, taken);
    tailSize_ += taken;
    bytes += taken;
    n -= taken;
    if (tailSize_ < kGroup) return;
    CrcGroups(lanes_, tail_, 1);
    tailSize_ = 0;
  }
  CrcGroups(lanes_, bytes, n / kGroup);
  tailSize_ = n % kGroup;
  std::memcpy(tail_, bytes + n - tailSize_, tailSize_);
}

std::uint64_t Fingerprint::value() const {
  std::uint32_t lanes[4];
  for (std::size_t k = 0; k < 4; ++k) {
    const std::size_t from = std::min(tailSize_, 8 * k);
    const std::size_t to = std::min(tailSize_, 8 * k + 8);
    lanes[k] = ~CrcBytes(lanes_[k], tail_ + from, to - from);
  }
  // CRCs 2 and 3 taken into 0 and 1 after 32 bits more of the CRC's steps (four zero bytes), so
  // that a change that alters two CRCs alike does not cancel out (but once in 2^32 times).
  const auto into = [](std::uint32_t crc, std::uint32_t taken) {
    return crc ^ CrcBytes(taken, "\0\0\0\0", 4);
  };
  return std::uint64_t{into(lanes[0], lanes[2])} << 32 | into(lanes[1], lanes[3]);
}

}  // namespace quillpress
