#include "base/fingerprint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace quillpress {
namespace {

// The values of the first `size` bytes of Bytes() below, worked out apart from this code (a
// CRC-32C a bit at a time, of the even and of the odd 8-byte words), at the sizes where the words
// and the pairs of them change. (The CRC-32C of "123456789" is 0xE3069283, its check value.)
struct Known {
  std::size_t size;
  std::uint64_t value;
};

constexpr Known kKnown[] = {
    {0, 0x0000000000000000u},    {1, 0x86B737BA00000000u},      {8, 0x40795C7200000000u},
    {9, 0x40795C7295E7C44Eu},    {16, 0x40795C722F22C3ADu},     {17, 0x30F58DF42F22C3ADu},
    {64, 0x57DB0C74349B60A1u},   {65, 0x6CFACB6D349B60A1u},     {1024, 0x23A83AB60FE17106u},
    {4103, 0x95B69B6E60BE29AFu}, {100003, 0xEDB8FEFD5C1559EFu},
};

std::string Bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>((i * 31 + 7) % 251);
  return bytes;
}

// The value is the same whichever loops this processor runs and however the bytes are cut.
TEST(FingerprintTest, IsTheCrcOfTheWordsHoweverTheBytesAreCut) {
  Fingerprint print;
  for (const Known& known : kKnown) {
    const std::string bytes = Bytes(known.size);
    for (const std::size_t piece : std::vector<std::size_t>{1, 7, 64, 1000, 65536}) {
      SCOPED_TRACE(std::to_string(known.size) + " bytes in pieces of " + std::to_string(piece));
      print.reset();
      for (std::size_t at = 0; at < bytes.size(); at += piece)
        print.add(bytes.data() + at, std::min(piece, bytes.size() - at));
      EXPECT_EQ(print.value(), known.value);
    }
  }
}

TEST(FingerprintTest, ChangesWithAnyByte) {
  const std::string bytes = Bytes(4103);
  Fingerprint print;
  print.add(bytes.data(), bytes.size());
  const std::uint64_t original = print.value();
  for (const std::size_t at : {0, 7, 8, 15, 16, 4000, 4102}) {
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ 0x20);
    print.reset();
    print.add(changed.data(), changed.size());
    EXPECT_NE(print.value(), original) << at;
  }
}

}  // namespace
}  // namespace quillpress
