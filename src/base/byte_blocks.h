#pragma once

// Tests of sixteen bytes at a time: every scan of the text (line breaks, trigger words, the bytes
// the stages change) is written once on top of these few operations. A test gives a mask with one
// bit per byte of the block.
//
// On x86-64 they are SSE2 instructions. Elsewhere, or when the build asks for it
// (QUILLPRESS_PLAIN_BLOCKS, so that the plain code is compiled and tested on every machine), they
// are plain loops over an array of sixteen bytes with the same results.
//
// A file compiled for AVX2 (QUILLPRESS_BLOCKS_AVX2, its code chosen when the program runs) gets
// blocks of 32 bytes. Each kind of block has a namespace of its own, so that no function compiled
// for AVX2 can stand in for one of the same name that the rest of the program calls.

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(QUILLPRESS_BLOCKS_AVX2)
#include <immintrin.h>
#define QUILLPRESS_BLOCKS_KIND avx2
#elif (defined(__SSE2__) || defined(_M_X64)) && !defined(QUILLPRESS_PLAIN_BLOCKS)
#include <emmintrin.h>
#define QUILLPRESS_BLOCKS_SSE2 1
#define QUILLPRESS_BLOCKS_KIND sse2
#else
#define QUILLPRESS_BLOCKS_KIND plain
#endif

namespace quillpress::blocks {

// The widest block of any kind: a test's constants are kept this wide (Constant).
constexpr std::size_t kWidest = 32;

inline namespace QUILLPRESS_BLOCKS_KIND {

#if defined(QUILLPRESS_BLOCKS_AVX2)

constexpr std::size_t kBlock = 32;

using Block = __m256i;

inline Block Load(const unsigned char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void Store(void* to, Block v) {
  _mm256_storeu_si256(static_cast<__m256i*>(to), v);
}
inline Block Constant(const unsigned char (&c)[kWidest]) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(c));
}
inline Block Equal(Block v, unsigned char c) {
  return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(c)));
}
inline Block Fill(unsigned char c) {
  return _mm256_set1_epi8(static_cast<char>(c));
}
inline Block Same(Block a, Block b) {
  return _mm256_cmpeq_epi8(a, b);
}
inline Block Or(Block a, Block b) {
  return _mm256_or_si256(a, b);
}
inline Block And(Block a, Block b) {
  return _mm256_and_si256(a, b);
}
inline Block SetBits(Block v, unsigned char bits) {
  return _mm256_or_si256(v, _mm256_set1_epi8(static_cast<char>(bits)));
}
inline std::uint32_t Bits(Block v) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
}
inline std::uint32_t HighBits(Block v) {
  return Bits(v);
}
// The bits of `a` that `b` does not have; the bytes added, wrapping around; where the bytes of
// `a` are greater than those of `b`, both taken as signed.
inline Block AndNot(Block a, Block b) {
  return _mm256_andnot_si256(b, a);
}
inline Block Add(Block a, Block b) {
  return _mm256_add_epi8(a, b);
}
inline Block Greater(Block a, Block b) {
  return _mm256_cmpgt_epi8(a, b);
}

#elif defined(QUILLPRESS_BLOCKS_SSE2)

constexpr std::size_t kBlock = 16;

// Sixteen bytes; as the result of a test, 0xFF where it holds and 0 where not.
using Block = __m128i;

inline Block Load(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
// Stores the block's bytes at `to`.
inline void Store(void* to, Block v) {
  _mm_storeu_si128(static_cast<__m128i*>(to), v);
}
// The first block of a test's constant, kept aligned to kWidest bytes.
inline Block Constant(const unsigned char (&c)[kWidest]) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(c));
}
inline Block Equal(Block v, unsigned char c) {
  return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c)));
}
// Sixteen bytes `c`: a test's constant, made once and kept.
inline Block Fill(unsigned char c) {
  return _mm_set1_epi8(static_cast<char>(c));
}
// Where the bytes of two blocks are the same.
inline Block Same(Block a, Block b) {
  return _mm_cmpeq_epi8(a, b);
}
inline Block Or(Block a, Block b) {
  return _mm_or_si128(a, b);
}
inline Block And(Block a, Block b) {
  return _mm_and_si128(a, b);
}
// Every byte with the bits of `bits` set: ASCII letters folded to small ones with 0x20.
inline Block SetBits(Block v, unsigned char bits) {
  return _mm_or_si128(v, _mm_set1_epi8(static_cast<char>(bits)));
}
inline std::uint32_t Bits(Block v) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(v));
}
// The bytes above 0x7F, without a test first.
inline std::uint32_t HighBits(Block v) {
  return Bits(v);
}
// The bits of `a` that `b` does not have; the bytes added, wrapping around; where the bytes of
// `a` are greater than those of `b`, both taken as signed.
inline Block AndNot(Block a, Block b) {
  return _mm_andnot_si128(b, a);
}
inline Block Add(Block a, Block b) {
  return _mm_add_epi8(a, b);
}
inline Block Greater(Block a, Block b) {
  return _mm_cmpgt_epi8(a, b);
}

#else

constexpr std::size_t kBlock = 16;

struct Block {
  unsigned char b[kBlock];
};

inline Block Load(const unsigned char* p) {
  Block v;
  std::memcpy(v.b, p, kBlock);
  return v;
}
inline void Store(void* to, Block v) {
  std::memcpy(to, v.b, kBlock);
}
inline Block Constant(const unsigned char (&c)[kWidest]) {
  return Load(c);
}
template <typename Test>
inline Block Each(Block v, Test test) {
  for (std::size_t k = 0; k < kBlock; ++k)
    v.b[k] = test(v.b[k]) ? 0xFF : 0;
  return v;
}
inline Block Equal(Block v, unsigned char c) {
  return Each(v, [c](unsigned char x) { return x == c; });
}
inline Block Fill(unsigned char c) {
  Block v;
  std::memset(v.b, c, kBlock);
  return v;
}
inline Block Same(Block a, Block b) {
  for (std::size_t k = 0; k < kBlock; ++k)
    a.b[k] = a.b[k] == b.b[k] ? 0xFF : 0;
  return a;
}
inline Block Or(Block a, Block b) {
  for (std::size_t k = 0; k < kBlock; ++k)
    a.b[k] |= b.b[k];
  return a;
}
inline Block And(Block a, Block b) {
  for (std::size_t k = 0; k < kBlock; ++k)
    a.b[k] &= b.b[k];
  return a;
}
inline Block SetBits(Block v, unsigned char bits) {
  for (std::size_t k = 0; k < kBlock; ++k)
    v.b[k] |= bits;
  return v;
}
inline std::uint32_t Bits(Block v) {
  std::uint32_t mask = 0;
  for (std::size_t k = 0; k < kBlock; ++k)
    mask |= static_cast<std::uint32_t>(v.b[k] >> 7) << k;
  return mask;
}
inline std::uint32_t HighBits(Block v) {
  return Bits(v);
}
inline Block AndNot(Block a, Block b) {
  for (std::size_t k = 0; k < kBlock; ++k)
    a.b[k] &= static_cast<unsigned char>(~b.b[k]);
  return a;
}
inline Block Add(Block a, Block b) {
  for (std::size_t k = 0; k < kBlock; ++k)
    a.b[k] = static_cast<unsigned char>(a.b[k] + b.b[k]);
  return a;
}
inline Block Greater(Block a, Block b) {
  for (std::size_t k = 0; k < kBlock; ++k)
    a.b[k] = static_cast<signed char>(a.b[k]) > static_cast<signed char>(b.b[k]) ? 0xFF : 0;
  return a;
}

#endif

// The bytes `a` and `b` among the sixteen at `p`.
inline std::uint32_t EitherMask(const unsigned char* p, unsigned char a, unsigned char b) {
  const Block v = Load(p);
  return Bits(Or(Equal(v, a), Equal(v, b)));
}

// The bits of the first `n` bytes of a block (n at most kBlock).
inline std::uint32_t FirstBits(std::size_t n) {
  return static_cast<std::uint32_t>((std::uint64_t{1} << n) - 1);
}

// The bits of a whole block.
constexpr std::uint32_t kAllBits = ~std::uint32_t{0} >> (32 - kBlock);

}  // namespace QUILLPRESS_BLOCKS_KIND
}  // namespace quillpress::blocks
