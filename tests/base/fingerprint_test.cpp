#include "base/fingerprint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace quillpress {
namespace {

// The values of the first `size` bytes of Bytes() below, worked out apart from this code (a
// CRC-32C a bit at a time of every fourth 8-byte word, the third taken into the first and the
// fourth into the second, each advanced by 32 bits), at the sizes where the words and the groups of
// them change. (The CRC-32C of "123456789" is 0xE3069283, its check value.)
struct Known {
  std::size_t size;
  std::uint64_t value;
};

constexpr Known kKnown[] = {
    {0, 0x0000000000000000u},    {1, 0x86B737BA00000000u},      {8, 0x40795C7200000000u},
    {9, 0x40795C7295E7C44Eu},    {32, 0x7D13FCC8FD8A08F8u},     {33, 0x2A3B26D0FD8A08F8u},
    {64, 0x36812612DD89542Au},   {65, 0xA83BF137DD89542Au},     {1024, 0xFA13EBBBFDE854DBu},
    {4103, 0xA41BA087BCC711E9u}, {100003, 0xD1CF5CD423D39D4Cu},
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
  for (const std::size_t at : {0, 7, 8, 15, 16, 31, 32, 4000, 4102}) {
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ 0x20);
    print.reset();
    print.add(changed.data(), changed.size());
    EXPECT_NE(print.value(), original) << at;
  }
  // The same change in every word of a group alters each CRC alike: it is seen all the same.
  std::string spaces(4096, ' ');
  print.reset();
  print.add(spaces.data(), spaces.size());
  const std::uint64_t blank = print.value();
  std::fill_n(spaces.begin() + 64, 32, '-');
  print.reset();
  print.add(spaces.data(), spaces.size());
  EXPECT_NE(print.value(), blank);
}

}  // namespace
}  // namespace quillpress
