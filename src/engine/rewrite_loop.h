#pragma once

// The rewrite's loop, written once for every kind of block (scan::Blocks): rewrite.cpp compiles it
// for the blocks of the build, rewrite_avx2.cpp for blocks of 32 bytes where the processor has
// AVX2. What does not run once per block is compiled once, in rewrite.cpp.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/text.h"
#include "engine/byte_scan.h"
#include "engine/output_buffer.h"
#include "engine/rewrite.h"
#include "engine/trigger_words.h"

namespace quillpress {

// The loop itself, with the table's private parts at hand.
//
// The bytes that stay as they are are stored into the output a block at a time, ahead of need,
// into room made for the worst case beforehand; a byte that a slot replaces is one store of the
// slot and one of the block's bytes after it, and moves the rest of the output on by the slot's
// size less one. The other changes are written by appends, between which the loop lets the
// output buffer know where it stands.
struct RewriteLoop {
  // The text's bytes at most handled per making of room.
  static constexpr std::size_t kChunk = 256;

  // Where a rewrite is. Run keeps it in a local that nothing takes the address of, so that it
  // stays in registers however the stores into the output might alias memory; the rare changes
  // (ApplyOther) take it and give it back by value.
  struct Position {
    std::uintptr_t to = 0;      // where the text's byte j goes (as it is) is to + j
    unsigned state = 0;         // the open elements (RewriteTable::IndexOf)
    std::size_t roomEnd = 0;    // the blocks before this byte have room
    std::size_t skipBelow = 0;  // the bytes before this one are written (UTF-8 characters)
    std::size_t end = 0;        // less than the text's size when it ends inside a UTF-8 character

    char* at(std::size_t j) const { return reinterpret_cast<char*>(to + j); }
  };

  // What a change that no slot holds leaves: where the rewrite is, and the text's byte after the
  // change (0 when the text ends inside a UTF-8 character there).
  struct Applied {
    Position at;
    std::size_t next = 0;
  };

  static void Store16(char* to, const void* from) { std::memcpy(to, from, 16); }

  static bool MayFollowTagStart(unsigned char c) {
    const unsigned char folded = c | 0x20;
    return c == '/' || folded == 'i' || folded == 's';
  }

  // The emphasis state as Position keeps it (RewriteTable::kStateUnit), and back.
  static unsigned StateIndex(const EmphasisState* state) {
    return state == nullptr ? 0 : RewriteTable::IndexOf(*state) * RewriteTable::kStateUnit;
  }
  static void SaveState(unsigned kept, const RewriteTable& table, EmphasisState* state) {
    if (state != nullptr) *state = table.states_[kept / RewriteTable::kStateUnit];
  }

  // The room that each making of room asks for: a chunk's bytes and the blocks stored ahead, each
  // byte at its longest.
  template <class Blocks>
  static std::size_t ChunkRoom(const RewriteTable& table) {
    return (kChunk + 2 * Blocks::kSize) * table.longestSlot_ + 2 * Blocks::kSize;
  }

  // Lets the output end where the text's byte `next` goes, and makes `room` from there for the
  // blocks of the next chunk.
  [[gnu::always_inline]] static void MakeRoom(std::size_t next, std::size_t room, OutputBuffer& out,
                                              Position& at) {
    out.advanceTo(at.at(next));
    at.to = reinterpret_cast<std::uintptr_t>(out.room(room)) - next;
    at.roomEnd = next + kChunk;
  }

  // Writes an entity list's replacement; its own markers mark emphasis too.
  static void ApplyReplacement(std::string_view replacement, const RewriteTable& table,
                               EmphasisState* state, OutputBuffer& out, RewriteOutcome& outcome);
  // Writes the entity list's replacement for byte `c` (or what the byte is written as, when its
  // slot did not fit in the table).
  static void ApplyEntity(unsigned char c, const RewriteTable& table, EmphasisState* state,
                          OutputBuffer& out, RewriteOutcome& outcome);

  // Writes the character whose UTF-8 sequence of `length` bytes is at `p`.
  static void ApplyCharacter(const unsigned char* p, std::size_t length, const RewriteTable& table,
                             EmphasisState* state, OutputBuffer& out, RewriteOutcome& outcome);

  // Writes the change for the byte `j` of the block at `block`, the text's byte `k`, that no slot
  // holds: the UTF-8 character it begins, or an entity list's replacement, and makes room for the
  // next chunk from the text's byte after it on. A character that the text does not finish is not
  // written, the text ends before it, and `next` is 0.
  static Applied ApplyOther(const unsigned char* block, std::size_t j, std::size_t k,
                            std::string_view text, const RewriteTable& table, EmphasisState* state,
                            OutputBuffer& out, RewriteOutcome& outcome, Position at,
                            std::size_t room);

  // What every block of one rewrite reads.
  struct Context {
    std::string_view text;
    const RewriteTable& table;
    const scan::BusyTest& test;
    EmphasisState* state;
    OutputBuffer& out;
    RewriteOutcome& outcome;
    std::size_t room;  // ChunkRoom
  };

  // The bytes of the block at `block` that may change or begin or end a trigger word.
  template <class Blocks, RewriteStops kStops>
  [[gnu::always_inline]] static std::uint32_t Busy(const unsigned char* block, const Context& c) {
    return Blocks::template Busy<kStops == RewriteStops::kTriggers>(block, c.test);
  }

  // Rewrites the bytes of `mask` in the block at `block`, which are the text's bytes from `i` on
  // (or a copy of them) and stand in the output already as they are; 2 * Blocks::kSize + 3 bytes
  // from `block` on may be read. False when a trigger word stands in it.
  template <class Blocks, RewriteStops kStops, bool kUtf8>
  [[gnu::always_inline]] static bool Change(const unsigned char* block, std::size_t i,
                                            std::uint32_t mask, const Context& c, Position& at) {
    // Where the block's first byte goes (as it is): the one place a slot moves on.
    char* to = at.at(i);
    unsigned stateBits = at.state;
    // (As 64 bits: the count of trailing zeros is then an index as it is.)
    for (std::uint64_t bits = mask; bits != 0; bits &= bits - 1) {
      const auto j = static_cast<std::size_t>(std::countr_zero(bits));
      const unsigned char byte = block[j];
      // The usual byte has a slot and is no trigger byte: one test.
      if (kStops != RewriteStops::kNone ? c.table.special_[byte]
                                        : c.table.rules_[byte].slot <= RewriteTable::kOtherSlot)
          [[unlikely]] {
        const RewriteTable::ByteRule rule = c.table.rules_[byte];
        // A "<" begins a tag only before "/", "i" or "s" (any case): the usual "<" needs no call.
        // (Told by the rule, so that the byte itself need not be kept.)
        const bool tagStart =
            rule.trigger == RewriteTable::kTriggerTag && MayFollowTagStart(block[j + 1]);
        const bool mayStop = kStops == RewriteStops::kTriggers
                                 ? rule.trigger == RewriteTable::kTriggerLetter || tagStart
                                 : kStops == RewriteStops::kTags && tagStart;
        if (mayStop) {
          const std::size_t k = i + j;
          const TriggerWord word = TriggerWordAt(c.text, k);
          if (word != TriggerWord::kNone) [[unlikely]] {
            // The bytes before were tested: a web word starts at the "w" of "www", two bytes
            // before the "tp" of "http" (which the "<" of a tag is not).
            c.outcome.trigger = true;
            c.outcome.webWord = word == TriggerWord::kWeb;
            c.outcome.webFrom = FoldAscii(c.text[k]) == rules::kWwwPair[0] ? k
                                : k < rules::kHttpPairAt                   ? 0
                                                                           : k - rules::kHttpPairAt;
            // Where the output of the bytes before webFrom ends, when those from it to the
            // trigger byte were copied as they are.
            c.outcome.resume = to + j - (k - c.outcome.webFrom);
            at.to = reinterpret_cast<std::uintptr_t>(to) - i;
            at.state = stateBits;
            return false;
          }
        }
        if (rule.slot == RewriteTable::kCopySlot) continue;
        // The continuation bytes of a character already written, and what follows an unfinished
        // one.
        if (kUtf8 && i + j < at.skipBelow) continue;
        if (rule.slot == RewriteTable::kOtherSlot) {
          const std::size_t k = i + j;
          at.to = reinterpret_cast<std::uintptr_t>(to) - i;
          at.state = stateBits;
          const Applied applied =
              ApplyOther(block, j, k, c.text, c.table, c.state, c.out, c.outcome, at, c.room);
          at = applied.at;
          to = at.at(i);
          stateBits = at.state;
          // The rest of the block (and of a character's bytes, the bytes after it).
          if (applied.next != 0) {
            Blocks::Store(at.at(applied.next), block + (applied.next - i));
          }
          continue;
        }
        // A trigger byte that is in no trigger word: its slot, as any other byte's.
      } else if (kUtf8 && i + j < at.skipBelow) {
        continue;
      }
      // (The slot's place is a multiple of its size from the first: the slot itself.)
      const auto& slot = *reinterpret_cast<const RewriteTable::Slot*>(
          reinterpret_cast<const char*>(c.table.slots_.data()) + c.table.slotPlaces_[byte] +
          (stateBits & c.table.slotToggles_[byte]));
      stateBits ^= slot.flip;
      if constexpr (Blocks::kSize >= sizeof slot.text) {
        // One move for the whole slot: the block stored after it goes further.
        Blocks::Store(to + j, reinterpret_cast<const unsigned char*>(slot.text));
      } else {
        Store16(to + j, slot.text);
        if (slot.size > RewriteTable::kShortSlot) [[unlikely]] {
          Store16(to + j + 16, slot.text + 16);
        }
      }
      to += slot.size;
      to -= 1;
      Blocks::Store(to + j + 1, block + j + 1);
    }
    at.to = reinterpret_cast<std::uintptr_t>(to) - i;
    at.state = stateBits;
    return true;
  }

  // The room for a copy of a text's last bytes, padded with NULs (Run).
  template <class Blocks>
  static constexpr std::size_t kPaddedTail = 6 * Blocks::kSize;

  // Rewrites `text`. A whole block reads 2 * kSize + 3 bytes (Change), one with bytes past the
  // text up to LineReader::kReadAhead past it. With `padded` null, bytes past the text may be
  // read that far; else the blocks from the first that could read past the text on are read
  // from `padded`, kPaddedTail bytes that hold a copy of their bytes and NULs after them, which
  // match nothing. The bytes past the text are masked off. (Inline into RunReadingAhead and
  // RunPadded: each is then the whole loop, with `padded` known, in one call.)
  template <class Blocks, RewriteStops kStops, bool kUtf8>
  [[gnu::always_inline]] static RewriteOutcome Run(std::string_view text, const RewriteTable& table,
                                                   EmphasisState* state, OutputBuffer& out,
                                                   unsigned char* padded) {
    RewriteOutcome outcome;
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    const Context c{text,
                    table,
                    kStops == RewriteStops::kTriggers ? table.triggerTest_ : table.test_,
                    state,
                    out,
                    outcome,
                    ChunkRoom<Blocks>(table)};
    Position at;
    at.state = StateIndex(state);
    at.end = size;
    // The room for the first chunk, as MakeRoom(0) makes it.
    at.to = reinterpret_cast<std::uintptr_t>(out.room(c.room));
    at.roomEnd = kChunk;
    constexpr std::size_t kBlock = Blocks::kSize;
    const std::size_t whole = TailStart<Blocks>(size, padded == nullptr);
    const std::size_t tailStart = (whole + kBlock - 1) / kBlock * kBlock;
    const unsigned char* tail = bytes + tailStart;
    if (padded != nullptr) tail = padded;
    bool ended = true;
    for (std::size_t i = 0; i < size;) {
      const unsigned char* block = bytes + i;
      std::uint32_t mask;
      // (The bound made before the test: one comparison, and the loop's bound.)
      const std::size_t last = std::min(whole, at.roomEnd);
      if (i < last && (!kUtf8 || i >= at.skipBelow)) {
        // Whole blocks in the room made: those without a byte to look at are copied with no
        // more than their test.
        for (;;) {
          // (Tested before it is stored: the store might write over the block, as far as the
          // compiler knows, and the block would be loaded again after it.)
          mask = Busy<Blocks, kStops>(block, c);
          Blocks::Store(at.at(i), block);
          if (mask != 0) break;
          i += kBlock;
          if (i >= last) break;
          block += kBlock;
        }
        if (mask == 0) continue;
      } else {
        std::uint32_t valid = Blocks::kAll;
        if (i >= tailStart) {
          block = tail + (i - tailStart);
          if (size - i < kBlock) valid = Blocks::First(size - i);
        }
        // The block as it is, from the first byte not written yet.
        if (kUtf8 && at.skipBelow > i) {
          if (at.skipBelow < at.end) {
            if (i >= at.roomEnd) MakeRoom(at.skipBelow, c.room, c.out, at);
            Blocks::Store(at.at(at.skipBelow), block + (at.skipBelow - i));
          }
        } else {
          if (i >= at.roomEnd) MakeRoom(i, c.room, c.out, at);
          Blocks::Store(at.at(i), block);
        }
        mask = Busy<Blocks, kStops>(block, c) & valid;
      }
      if (!Change<Blocks, kStops, kUtf8>(block, i, mask, c, at)) {
        ended = false;
        break;
      }
      i += kBlock;
    }
    SaveState(at.state, table, state);
    outcome.stateAfter = static_cast<std::uint8_t>(at.state / RewriteTable::kStateUnit);
    if (ended) out.advanceTo(at.at(at.end));
    return outcome;
  }

  // The first byte of the blocks that could read past what may be read of a text of `size`
  // bytes.
  template <class Blocks>
  static std::size_t TailStart(std::size_t size, bool readAhead) {
    constexpr std::size_t kBlock = Blocks::kSize;
    constexpr std::size_t kSpan = 3 * kBlock;
    if (readAhead) return size >= kBlock ? size - kBlock + 1 : 0;
    return size >= kSpan ? size - kSpan + 1 : 0;
  }

  // Run for a text that may not be read past: its last bytes copied, padded. (Out of line: the
  // usual text may be read past, and Run has no copy of its own to make.)
  template <class Blocks, RewriteStops kStops, bool kUtf8>
  [[gnu::noinline]] static RewriteOutcome RunPadded(std::string_view text,
                                                    const RewriteTable& table, EmphasisState* state,
                                                    OutputBuffer& out) {
    constexpr std::size_t kBlock = Blocks::kSize;
    const std::size_t whole = TailStart<Blocks>(text.size(), false);
    const std::size_t tailStart = (whole + kBlock - 1) / kBlock * kBlock;
    unsigned char padded[kPaddedTail<Blocks>] = {};
    if (tailStart < text.size()) {
      std::memcpy(padded, text.data() + tailStart, text.size() - tailStart);
    }
    return Run<Blocks, kStops, kUtf8>(text, table, state, out, padded);
  }

  // Run for a text that may be read past (RewriteTable::Runs).
  template <class Blocks, RewriteStops kStops, bool kUtf8>
  static RewriteOutcome RunReadingAhead(std::string_view text, const RewriteTable& table,
                                        EmphasisState* state, OutputBuffer& out) {
    return Run<Blocks, kStops, kUtf8>(text, table, state, out, nullptr);
  }

  // The loops of RewriteTable::Runs with blocks of the kind `Blocks`.
  template <class Blocks, bool kUtf8>
  static RewriteTable::Runs RunsOf() {
    RewriteTable::Runs runs{};
    const auto set = [&]<RewriteStops kStops>() {
      runs[RewriteTable::RunIndex(kStops, false)] = &RunPadded<Blocks, kStops, kUtf8>;
      runs[RewriteTable::RunIndex(kStops, true)] = &RunReadingAhead<Blocks, kStops, kUtf8>;
    };
    set.template operator()<RewriteStops::kNone>();
    set.template operator()<RewriteStops::kTags>();
    set.template operator()<RewriteStops::kTriggers>();
    return runs;
  }
  template <class Blocks>
  static RewriteTable::Runs Runs(bool utf8) {
    return utf8 ? RunsOf<Blocks, true>() : RunsOf<Blocks, false>();
  }
};

}  // namespace quillpress
