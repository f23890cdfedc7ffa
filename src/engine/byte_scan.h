#pragma once

// The block tests of the line stages: most of a line holds nothing that a stage must change, so
// the stages test sixteen bytes at a time (base/byte_blocks.h) for the few bytes they care about
// and look at single bytes only where such a byte shows up.

#include <cstddef>
#include <cstdint>

#include "base/byte_blocks.h"

namespace quillpress::scan {

using blocks::kBlock;
// The trigger test reads this many bytes past its block: the rest of a three-letter sequence.
constexpr std::size_t kTriggerAhead = 2;

// What a block test looks for besides the markup characters.
struct WorkBytes {
  bool markup = false;     // < > & "
  bool highBytes = false;  // every byte above 0x7F
  bool markers = false;    // _ *
  bool utf8Leads = false;  // only the bytes that begin a UTF-8 character (0xC0 and above)
};

// Bytes where "ttp" or "www" (any case) starts, and with `markupWords` every ">": the places
// near which "http", "www", "i>" or "strong>" may stand. Reads kTriggerAhead bytes past the block.
// ASCII folding by setting 0x20 maps a few other bytes onto letters too, so the mask may show a
// place that an exact test then rejects, never the other way round.
inline std::uint32_t TriggerMask(const unsigned char* p, bool markupWords) {
  using namespace blocks;
  const Block raw = Load(p);
  const Block a = SetBits(raw, 0x20);
  const Block b = SetBits(Load(p + 1), 0x20);
  const Block c = SetBits(Load(p + 2), 0x20);
  const Block ttp = And(And(Equal(a, 't'), Equal(b, 't')), Equal(c, 'p'));
  const Block www = And(And(Equal(a, 'w'), Equal(b, 'w')), Equal(c, 'w'));
  Block hits = Or(ttp, www);
  if (markupWords) hits = Or(hits, Equal(raw, '>'));
  return Bits(hits);
}

// Bytes of the block at `p` that the escaper or the emphasis stage may change.
inline std::uint32_t WorkMask(const unsigned char* p, WorkBytes work) {
  using namespace blocks;
  const Block v = Load(p);
  Block hits = None();
  if (work.markup) {
    hits = Or(Or(Equal(v, '<'), Equal(v, '>')), Or(Equal(v, '&'), Equal(v, '"')));
  }
  if (work.markers) hits = Or(hits, Or(Equal(v, '_'), Equal(v, '*')));
  if (work.utf8Leads) hits = Or(hits, AllBits(v, 0xC0));
  std::uint32_t mask = Bits(hits);
  if (work.highBytes) mask |= HighBits(v);
  return mask;
}

}  // namespace quillpress::scan
