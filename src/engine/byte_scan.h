#pragma once

// The block tests of the line stages: most of a line holds nothing that a stage must change, so
// the stages test sixteen bytes at a time (base/byte_blocks.h) for the few bytes they care about
// and look at single bytes only where such a byte shows up.

#include <cstddef>
#include <cstdint>

#include "base/byte_blocks.h"

namespace quillpress::scan {

using blocks::kBlock;

// What a block test looks for besides the markup characters.
struct WorkBytes {
  bool markup = false;     // < > & "
  bool highBytes = false;  // every byte above 0x7F
  bool markers = false;    // _ *
  bool utf8Leads = false;  // only the bytes that begin a UTF-8 character (0xC0 and above)
};

// The bytes that the escaper or the emphasis stage may change, as blocks of constants made once
// per table, so that the test of a block has no branch. Two of the tests each find a pair of
// markup characters that differ in one bit: (v | 0x02) == '>' holds for "<" and ">", and
// (v | 0x04) == '&' for '"' and "&". A test that is off looks for NUL, which a byte loop
// passes over as a byte to copy.
struct WorkTest {
  blocks::Block angleSet, angleWant;  // "<" ">"
  blocks::Block quoteSet, quoteWant;  // '"' "&"
  blocks::Block underscore, asterisk;
  blocks::Block high;  // 0x80 where bytes above 0x7F count (for UTF-8, the first of a character)

  // `angles`: "<" and ">" even without the other markup characters (the end of "i>").
  static WorkTest For(WorkBytes work, bool angles) {
    using blocks::Fill;
    const bool angle = work.markup || angles;
    return {Fill(angle ? 0x02 : 0),
            Fill(angle ? '>' : 0),
            Fill(work.markup ? 0x04 : 0),
            Fill(work.markup ? '&' : 0),
            Fill(work.markers ? '_' : 0),
            Fill(work.markers ? '*' : 0),
            Fill(work.highBytes || work.utf8Leads ? 0x80 : 0)};
  }
};

// Bytes of the block at `p` that the escaper or the emphasis stage may change; in UTF-8 text also
// the bytes that go on a character, which the byte loop passes over.
inline blocks::Block WorkBlock(const unsigned char* p, const WorkTest& test) {
  using namespace blocks;
  const Block v = Load(p);
  const Block markup =
      Or(Same(Or(v, test.angleSet), test.angleWant), Same(Or(v, test.quoteSet), test.quoteWant));
  const Block markers = Or(Same(v, test.underscore), Same(v, test.asterisk));
  return Or(Or(markup, markers), And(v, test.high));
}

// Bytes where "tp" or "ww" (any case) starts: inside "http" and at the start of "www", rare pairs
// in prose. Reads one byte past the block (kPairAhead).
constexpr std::size_t kPairAhead = 1;
inline blocks::Block WebPairBlock(const unsigned char* p) {
  using namespace blocks;
  const Block a = SetBits(Load(p), 0x20);
  const Block b = SetBits(Load(p + 1), 0x20);
  return Or(And(Equal(a, 't'), Equal(b, 'p')), And(Equal(a, 'w'), Equal(b, 'w')));
}

// The web pairs and, with `markupWords`, every ">": the bytes where TriggerWordAt may find
// "http", "www", "i>" or "strong>". (The rewrite's scan finds the ">" with its markup test.)
inline blocks::Block TriggerBlock(const unsigned char* p, bool markupWords) {
  const blocks::Block pairs = WebPairBlock(p);
  return markupWords ? blocks::Or(pairs, blocks::Equal(blocks::Load(p), '>')) : pairs;
}

}  // namespace quillpress::scan
