#include "base/fingerprint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace quillpress {
namespace {

// XXH3's own values of the first `size` bytes of Bytes() below, at the sizes where its loops
// change: short inputs, one stripe, one block, and many blocks with a tail.
struct Known {
  std::size_t size;
  std::uint64_t value;
};

constexpr Known kKnown[] = {
    {0, 0x2D06800538D394C2u},    {1, 0x4C5CCA45D0F4811Fu},    {16, 0xA7683B861E585AA6u},
    {17, 0x637C1AA907698945u},   {128, 0x6D0F64C82DDAAD27u},  {129, 0xEAF3FC97C05F44F3u},
    {240, 0x22F28CBBFAF0447Fu},  {241, 0x07525DBC14902C7Fu},  {1024, 0xE2898655DB7BC9EEu},
    {1025, 0x134C652BA3D6FB9Eu}, {4103, 0x217B7BF40DF06317u}, {100003, 0xE449A420F68908DBu},
};

std::string Bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>((i * 31 + 7) % 251);
  return bytes;
}

// The value is XXH3's, whichever loops this processor runs and however the bytes are cut.
TEST(FingerprintTest, IsXxh3OfTheBytesHoweverTheyAreCut) {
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

}  // namespace
}  // namespace quillpress
