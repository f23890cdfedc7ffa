#pragma once

// The block tests of the line stages: most of a line holds nothing that a stage must change, so
// the stages test a block of bytes at a time (base/byte_blocks.h) for the few bytes they care about
// and look at single bytes only where such a byte shows up.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/byte_blocks.h"
#include "engine/line_rules.h"

namespace quillpress::scan {

// What a block test looks for besides the markup characters.
// A test of one comparison for the bytes outside a range: byte + add > above, in signed bytes.
struct OutsideTest {
  unsigned char add = 0;
  unsigned char above = 0x7F;
  // Outside 0x20 to 0x7E: those become 0x80 to 0xDE, the rest 0xDF to 0x7F (signed -33 to 127).
  static constexpr OutsideTest Printable() { return {0x60, 0xDE}; }
  // Above 0x7F: those become 0x00 to 0x7F, the rest negative.
  static constexpr OutsideTest Ascii() { return {0x80, 0xFF}; }
  static constexpr OutsideTest None() { return {0, 0x7F}; }
  constexpr bool holds(unsigned char v) const {
    return static_cast<signed char>(static_cast<unsigned char>(v + add)) >
           static_cast<signed char>(above);
  }
};
static_assert(OutsideTest::Printable().holds(0x1F) && !OutsideTest::Printable().holds(0x20) &&
              !OutsideTest::Printable().holds(0x7E) && OutsideTest::Printable().holds(0x7F) &&
              OutsideTest::Printable().holds(0xFF) && OutsideTest::Printable().holds(0));
static_assert(OutsideTest::Ascii().holds(0x80) && !OutsideTest::Ascii().holds(0x7F) &&
              OutsideTest::Ascii().holds(0xFF) && !OutsideTest::Ascii().holds(0) &&
              !OutsideTest::None().holds(0) && !OutsideTest::None().holds(0xFF));

struct BusyBytes {
  bool markup = false;     // < > & " and the bytes a document cannot hold as they are (the
                           // control bytes, 0x7F and, in 8-bit text, 0x80 to 0x9F)
  bool highBytes = false;  // every byte above 0x7F
  bool markers = false;    // _ *
  bool utf8Leads = false;  // the bytes that begin a UTF-8 character (and, passed over, the rest)
};

// The bytes that the escaper or the emphasis stage may change, as constants made once per table,
// so that the test of a block has no branch. Two of the tests each find a pair of markup
// characters that differ in one bit: (v | 0x02) == '>' holds for "<" and ">", and
// (v | 0x04) == '&' for '"' and "&". A test that is off looks for NUL, which a byte loop
// passes over as a byte to copy. The constants are bytes, as wide as the widest block, so that
// one table serves blocks of every kind.
struct BusyTest {
  using Constant = unsigned char[blocks::kWidest];
  alignas(blocks::kWidest) Constant angleSet, angleWant;  // "<" ">"
  alignas(blocks::kWidest) Constant quoteSet, quoteWant;  // '"' "&"
  alignas(blocks::kWidest) Constant underscore, asterisk;
  // The bytes outside the printable ASCII range count (the control bytes, 0x7F and above), or
  // those above 0x7F, or none: where the byte plus `outsideAdd`, taken as signed, is greater than
  // `outsideAbove` (OutsideTest).
  alignas(blocks::kWidest) Constant outsideAdd, outsideAbove;
  // The web pairs' constants (WebPairBlock), read from here like the others: a loop that calls
  // out between its blocks cannot keep them in registers.
  alignas(blocks::kWidest) Constant fold, t, p, w;

  // `angles`: "<" and ">" even without the other markup characters (the end of "i>").
  static BusyTest For(BusyBytes busy, bool angles) {
    const bool angle = busy.markup || angles;
    BusyTest test;
    std::memset(test.angleSet, angle ? 0x02 : 0, blocks::kWidest);
    std::memset(test.angleWant, angle ? '>' : 0, blocks::kWidest);
    std::memset(test.quoteSet, busy.markup ? 0x04 : 0, blocks::kWidest);
    std::memset(test.quoteWant, busy.markup ? '&' : 0, blocks::kWidest);
    std::memset(test.underscore, busy.markers ? '_' : 0, blocks::kWidest);
    std::memset(test.asterisk, busy.markers ? '*' : 0, blocks::kWidest);
    const OutsideTest outside = busy.markup                        ? OutsideTest::Printable()
                                : busy.highBytes || busy.utf8Leads ? OutsideTest::Ascii()
                                                                   : OutsideTest::None();
    std::memset(test.outsideAdd, outside.add, blocks::kWidest);
    std::memset(test.outsideAbove, outside.above, blocks::kWidest);
    std::memset(test.fold, 0x20, blocks::kWidest);
    std::memset(test.t, rules::kHttpPair[0], blocks::kWidest);
    std::memset(test.p, rules::kHttpPair[1], blocks::kWidest);
    std::memset(test.w, rules::kWwwPair[0], blocks::kWidest);
    return test;
  }
  // A test that finds every byte: (v | 0xFF) == 0xFF holds for all.
  static BusyTest Every() {
    BusyTest test = For(BusyBytes{}, false);
    std::memset(test.angleSet, 0xFF, blocks::kWidest);
    std::memset(test.angleWant, 0xFF, blocks::kWidest);
    return test;
  }
};

// Bytes where "tp" or "ww" (any case) starts: inside "http" and at the start of "www", rare pairs
// in prose. Reads one byte past the block (kPairAhead).
constexpr std::size_t kPairAhead = 1;

inline namespace QUILLPRESS_BLOCKS_KIND {

using blocks::kBlock;

// Bytes of the block at `p` that the escaper or the emphasis stage may change; in UTF-8 text also
// the bytes that go on a character, which the byte loop passes over.
inline blocks::Block BusyBlock(const unsigned char* p, const BusyTest& test) {
  using namespace blocks;
  const Block v = Load(p);
  const Block markup = Or(Same(Or(v, Constant(test.angleSet)), Constant(test.angleWant)),
                          Same(Or(v, Constant(test.quoteSet)), Constant(test.quoteWant)));
  const Block markers = Or(Same(v, Constant(test.underscore)), Same(v, Constant(test.asterisk)));
  const Block outside = Greater(Add(v, Constant(test.outsideAdd)), Constant(test.outsideAbove));
  return Or(Or(markup, markers), outside);
}

// The pairs of `first` and `second` (the bytes one further on), given the constants: 0x20
// (setting it folds ASCII letters to small ones), "t", "p" and "w".
inline blocks::Block WebPairs(blocks::Block first, blocks::Block second, blocks::Block fold,
                              blocks::Block t, blocks::Block p, blocks::Block w) {
  using namespace blocks;
  const Block a = Or(first, fold);
  const Block b = Or(second, fold);
  return Or(And(Same(a, t), Same(b, p)), And(Same(a, w), Same(b, w)));
}
inline blocks::Block WebPairBlock(const unsigned char* p) {
  using namespace blocks;
  return WebPairs(Load(p), Load(p + 1), Fill(0x20), Fill(rules::kHttpPair[0]),
                  Fill(rules::kHttpPair[1]), Fill(rules::kWwwPair[0]));
}
inline blocks::Block WebPairBlock(const unsigned char* p, const BusyTest& test) {
  using namespace blocks;
  return WebPairs(Load(p), Load(p + 1), Constant(test.fold), Constant(test.t), Constant(test.p),
                  Constant(test.w));
}

// The web pairs and, with `tags`, every "<": the bytes where TriggerWordAt may find "http",
// "www" or a hand-written tag. (The rewrite's scan finds the "<" with its markup test.)
inline blocks::Block TriggerBlock(const unsigned char* p, bool tags) {
  const blocks::Block pairs = WebPairBlock(p);
  return tags ? blocks::Or(pairs, blocks::Equal(blocks::Load(p), '<')) : pairs;
}

// The block tests of this kind of block, for loops written once for every kind (a template
// argument names the kind, so that each kind's copy of such a loop is a function of its own).
struct Blocks {
  static constexpr std::size_t kSize = kBlock;
  static constexpr std::uint32_t kAll = blocks::kAllBits;
  // The bits of the first `n` bytes (n less than kSize).
  static std::uint32_t First(std::size_t n) { return blocks::FirstBits(n); }

  // The bytes of BusyBlock and, with `kWebPairs`, of WebPairBlock, one bit each.
  template <bool kWebPairs>
  static std::uint32_t Busy(const unsigned char* p, const BusyTest& test) {
    blocks::Block hits = BusyBlock(p, test);
    if (kWebPairs) hits = blocks::Or(hits, WebPairBlock(p, test));
    return blocks::Bits(hits);
  }
  // Stores the block at `from` to `to` as it is.
  static void Store(char* to, const unsigned char* from) { blocks::Store(to, blocks::Load(from)); }
};

}  // namespace QUILLPRESS_BLOCKS_KIND
}  // namespace quillpress::scan
