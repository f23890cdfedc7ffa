#pragma once

// The rewrite's loop, written once for every kind of block (scan::Blocks): rewrite.cpp compiles it
// for the blocks of the build, rewrite_avx2.cpp for blocks of 32 bytes where the processor has
// AVX2. What does not run once per block is compiled once, in rewrite.cpp.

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

  // Where a rewrite is.
  struct Position {
    std::uintptr_t to = 0;  // where the text's byte j goes (as it is) is to + j
    unsigned state = 0;     // the open elements: italic 1, strong 2
    bool mayFormWebWord = false;
    std::size_t roomEnd = 0;    // the blocks before this byte have room
    std::size_t skipBelow = 0;  // the bytes before this one are written (UTF-8 characters)
    std::size_t end = 0;        // less than the text's size when it ends inside a UTF-8 character

    char* at(std::size_t j) const { return reinterpret_cast<char*>(to + j); }
  };

  static void Store16(char* to, const void* from) { std::memcpy(to, from, 16); }

  static unsigned StateIndex(const EmphasisState* state) {
    return state == nullptr ? 0 : (state->italicOpen ? 1u : 0u) | (state->boldOpen ? 2u : 0u);
  }
  static void SaveState(unsigned index, EmphasisState* state) {
    if (state != nullptr) *state = {(index & 1) != 0, (index & 2) != 0};
  }

  // Lets the output end where the text's byte `next` goes, and makes room from there for the
  // blocks of the next chunk.
  template <class Blocks>
  static void MakeRoom(std::size_t next, const RewriteTable& table, OutputBuffer& out,
                       Position& at) {
    out.advanceTo(at.at(next));
    const std::size_t room = (kChunk + 2 * Blocks::kSize) * table.longestSlot_ + 2 * Blocks::kSize;
    at.to = reinterpret_cast<std::uintptr_t>(out.room(room)) - next;
    at.roomEnd = next + kChunk;
  }

  // Writes the entity list's replacement for byte `c`; its own markers mark emphasis too.
  static void ApplyEntity(unsigned char c, const RewriteTable& table, EmphasisState* state,
                          OutputBuffer& out, RewriteOutcome& outcome);

  // Writes the character whose UTF-8 sequence of `length` bytes is at `p`.
  static void ApplyCharacter(const unsigned char* p, std::size_t length, const RewriteTable& table,
                             EmphasisState* state, OutputBuffer& out, RewriteOutcome& outcome);

  // Writes the change for the byte `j` of the block at `block`, the text's byte `k`, that no slot
  // holds: the UTF-8 character it begins, or an entity list's replacement. Returns the text's
  // byte after the change, from which the block goes on as it is. A character that the text does
  // not finish is not written, the text ends before it, and the result is 0.
  static std::size_t ApplyOther(const unsigned char* block, std::size_t j, std::size_t k,
                                std::string_view text, const RewriteTable& table,
                                EmphasisState* state, OutputBuffer& out, RewriteOutcome& outcome,
                                Position& at);

  // Rewrites the block at `block`, which are the text's bytes from `i` on (or a copy of them), of
  // which the bytes of `valid` count; 2 * Blocks::kSize + 3 bytes from `block` on may be read.
  // False when a trigger word stands in it.
  template <class Blocks, bool kFindTriggers, bool kUtf8>
  [[gnu::always_inline]] static bool Block(const unsigned char* block, std::size_t i,
                                           std::uint32_t valid, std::string_view text,
                                           const RewriteTable& table, const scan::WorkTest& test,
                                           EmphasisState* state, OutputBuffer& out,
                                           RewriteOutcome& outcome, Position& at,
                                           const RewriteTable::ByteRule* rules,
                                           const RewriteTable::Slot* slots) {
    // The block as it is, from the first byte not written yet.
    if (kUtf8 && at.skipBelow > i) {
      if (at.skipBelow < at.end) {
        if (i >= at.roomEnd) MakeRoom<Blocks>(at.skipBelow, table, out, at);
        Blocks::Store(at.at(at.skipBelow), block + (at.skipBelow - i));
      }
    } else {
      if (i >= at.roomEnd) MakeRoom<Blocks>(i, table, out, at);
      Blocks::Store(at.at(i), block);
    }
    std::uint32_t mask =
        table.blockSkip_ ? Blocks::template Work<kFindTriggers>(block, test) & valid : valid;
    // The bytes of the block that may change or begin or end a trigger word.
    for (; mask != 0; mask &= mask - 1) {
      const auto j = static_cast<std::size_t>(std::countr_zero(mask));
      const std::size_t k = i + j;
      const unsigned char c = block[j];
      const RewriteTable::ByteRule rule = rules[c];
      if (kFindTriggers && (rule.slot == RewriteTable::kCopySlot || c == '>')) {
        const TriggerWord word = TriggerWordAt(text, k);
        if (word != TriggerWord::kNone) {
          // The bytes before were tested: a web word starts at the "w" of "www", two bytes
          // before the "tp" of "http" (which the ">" of a markup word is not).
          outcome.trigger = true;
          outcome.webWord = word == TriggerWord::kWeb;
          outcome.webFrom = FoldAscii(static_cast<char>(c)) == 'w' ? k : k < 2 ? 0 : k - 2;
          return false;
        }
      }
      if (rule.slot == RewriteTable::kCopySlot) continue;
      // The continuation bytes of a character already written, and what follows an unfinished
      // one.
      if (kUtf8 && k < at.skipBelow) continue;
      if (rule.slot == RewriteTable::kOtherSlot) {
        const std::size_t next = ApplyOther(block, j, k, text, table, state, out, outcome, at);
        if (next != 0) {
          MakeRoom<Blocks>(next, table, out, at);
          // The rest of the block (and of a character's bytes, the bytes after it).
          Blocks::Store(at.at(next), block + (next - (k - j)));
        }
        continue;
      }
      const RewriteTable::Slot& slot = slots[rule.slot + (at.state & rule.toggle)];
      at.state ^= rule.toggle;
      at.mayFormWebWord |= slot.mayFormWebWord;
      Store16(at.at(k), slot.text);
      at.to += slot.size;
      at.to -= 1;
      Blocks::Store(at.at(k + 1), block + j + 1);
    }
    return true;
  }

  template <class Blocks, bool kFindTriggers, bool kUtf8>
  static RewriteOutcome Run(std::string_view text, const RewriteTable& table, EmphasisState* state,
                            OutputBuffer& out, bool readAhead) {
    RewriteOutcome outcome;
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    const scan::WorkTest& test = kFindTriggers ? table.triggerTest_ : table.test_;
    // The table's rules and slots, read for every byte changed, at hand where the stores into the
    // output cannot touch them.
    const RewriteTable::ByteRule* const rules = table.rules_.data();
    const RewriteTable::Slot* const slots = table.slots_.data();
    Position at;
    at.state = StateIndex(state);
    at.end = size;
    at.to = reinterpret_cast<std::uintptr_t>(out.room(0));
    // A block reads 2 * kSize + 3 bytes (Block): the blocks that read only the text's bytes come
    // first, with no test of the end.
    constexpr std::size_t kBlock = Blocks::kSize;
    constexpr std::size_t kSpan = 3 * kBlock;
    const std::size_t inside = size >= kSpan ? size - kSpan + 1 : 0;
    std::size_t i = 0;
    bool whole = true;
    for (; i < inside; i += kBlock) {
      if (!Block<Blocks, kFindTriggers, kUtf8>(bytes + i, i, Blocks::kAll, text, table, test, state,
                                               out, outcome, at, rules, slots)) {
        whole = false;
        break;
      }
    }
    // The last bytes: read past the text where that is allowed (LineReader::kReadAhead, which
    // covers what the widest block reads past its last byte), else from a copy padded with NULs,
    // which match nothing; the bytes past the text are masked off.
    unsigned char padded[2 * kSpan];
    const unsigned char* tail = bytes + i;
    if (whole && i < size && !readAhead) {
      std::memset(padded, 0, sizeof padded);
      std::memcpy(padded, bytes + i, size - i);
      tail = padded;
    }
    for (std::size_t b = 0; whole && i + b < size; b += kBlock) {
      const std::size_t left = size - i - b;
      const std::uint32_t valid = left < kBlock ? Blocks::First(left) : Blocks::kAll;
      whole = Block<Blocks, kFindTriggers, kUtf8>(tail + b, i + b, valid, text, table, test, state,
                                                  out, outcome, at, rules, slots);
    }
    SaveState(at.state, state);
    outcome.mayFormWebWord = outcome.mayFormWebWord || at.mayFormWebWord;
    if (whole) out.advanceTo(at.at(at.end));
    return outcome;
  }

  // Rewrite with blocks of the kind `Blocks`.
  template <class Blocks>
  static RewriteOutcome With(std::string_view text, const RewriteTable& table, EmphasisState* state,
                             OutputBuffer& out, bool findTriggers, bool readAhead) {
    if (table.utf8()) {
      return findTriggers ? Run<Blocks, true, true>(text, table, state, out, readAhead)
                          : Run<Blocks, false, true>(text, table, state, out, readAhead);
    }
    return findTriggers ? Run<Blocks, true, false>(text, table, state, out, readAhead)
                        : Run<Blocks, false, false>(text, table, state, out, readAhead);
  }
};

#ifdef QUILLPRESS_AVX2
// Rewrite with blocks of 32 bytes; only where the processor has AVX2 (base/processor.h).
RewriteOutcome RewriteAvx2(std::string_view text, const RewriteTable& table, EmphasisState* state,
                           OutputBuffer& out, bool findTriggers, bool readAhead);
#endif

}  // namespace quillpress
