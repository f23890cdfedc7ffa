#include "base/nul_search.h"

#include <gtest/gtest.h>

#include <string>

namespace quillpress {
namespace {

// Bytes of every value but zero, the high ones too (a NUL is the least byte unsigned, not signed).
std::string NoNul(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>(1 + (i * 97 + 128) % 255);
  return bytes;
}

// The sizes where the blocks of 32 and the steps of 512 begin and end.
constexpr std::size_t kSizes[] = {0,   1,   31,  32,  33,  63,   64,  65,
                                  511, 512, 513, 543, 544, 1024, 1061};

TEST(NulSearchTest, FindsANulWhereverItIs) {
  for (const std::size_t size : kSizes) {
    SCOPED_TRACE(size);
    std::string bytes = NoNul(size);
    EXPECT_FALSE(HoldsNul(bytes.data(), bytes.size()));
    for (std::size_t at = 0; at < size; ++at) {
      const char was = bytes[at];
      bytes[at] = '\0';
      EXPECT_TRUE(HoldsNul(bytes.data(), bytes.size())) << at;
      bytes[at] = was;
    }
  }
}

TEST(NulSearchTest, LooksAtNoByteBeyondItsOwn) {
  const std::string bytes = NoNul(1062) + std::string(40, '\0');
  for (const std::size_t size : kSizes)
    EXPECT_FALSE(HoldsNul(bytes.data() + 1, size)) << size;
}

}  // namespace
}  // namespace quillpress
