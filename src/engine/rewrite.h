#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/byte_scan.h"
#include "engine/line_rules.h"
#include "engine/output_buffer.h"

namespace quillpress {

class EntityList;
struct RewriteOutcome;
enum class RewriteStops : std::uint8_t;

// What the escaper and the emphasis stage do to each byte, for one combination of the two, built
// from the rules (line_rules.h): the markup characters become numeric references, bytes with an
// entry in the entity list become its replacement, the bytes a document cannot hold become
// references, underscores and asterisks toggle italic and strong elements (nested as the rules
// nest them). The escaper runs first, so a replacement's own underscores and asterisks are
// markers too.
//
// One table serves both stages at once: the job runs them as one pass over each line.
class RewriteTable {
 public:
  // With `utf8` the text is UTF-8: every character above U+007F becomes its decimal numeric
  // reference, or, from U+00A0 to U+00FF, the replacement the entity list has for the Latin-1 byte
  // of that value. Without it, bytes are characters.
  RewriteTable(const EntityList* entities, bool escape, bool emphasis, bool utf8 = false);

  // The escaper alone, without an entity list (8-bit text); the same for 8-bit or UTF-8 text (what
  // a link's address and the title get); the emphasis stage alone.
  static const RewriteTable& EscapeOnly();
  static const RewriteTable& Plain(bool utf8);
  static const RewriteTable& EmphasisOnly(bool utf8 = false);

  // The emphasis state as the loop keeps it: italic 1, strong 2, kBoldFirstBit; and back.
  static constexpr unsigned kBoldFirstBit = 4;
  static constexpr unsigned kStateMask = 1 | 2 | kBoldFirstBit;
  static unsigned IndexOf(const EmphasisState& state) {
    return (state.italicOpen ? 1u : 0u) | (state.boldOpen ? 2u : 0u) |
           (state.boldFirst ? kBoldFirstBit : 0u);
  }
  static constexpr EmphasisState StateOf(unsigned index) {
    const bool italic = (index & 1) != 0;
    const bool bold = (index & 2) != 0;
    return {italic, bold, italic && bold && (index & kBoldFirstBit) != 0};
  }

  bool emphasis() const { return emphasis_; }
  bool utf8() const { return utf8_; }

  // The rewrite's loop for this table's blocks and text, for each way of stopping and whether
  // bytes past the text may be read (Rewrite): chosen once, so that a rewrite is one call.
  using Run = RewriteOutcome (*)(std::string_view text, const RewriteTable& table,
                                 EmphasisState* state, OutputBuffer& out);
  static constexpr std::size_t kRuns = 6;
  using Runs = std::array<Run, kRuns>;
  static constexpr std::size_t RunIndex(RewriteStops stops, bool readAhead) {
    return static_cast<std::size_t>(stops) * 2 + (readAhead ? 1 : 0);
  }
  Run run(RewriteStops stops, bool readAhead) const { return runs_[RunIndex(stops, readAhead)]; }

  // Whether the `n` bytes at `p` hold no byte that this table changes and no byte that the
  // trigger scan flags (the first letter of "tp" or "ww", any case, or "<"): a short line that is
  // copied as it is, told byte by byte with no block test.
  bool leavesAlone(const unsigned char* p, std::size_t n) const {
    unsigned char seen = 0;
    for (std::size_t k = 0; k < n; ++k)
      seen |= busy_[p[k]];
    return seen == 0;
  }

  // Whether the `n` bytes at `p` may hold a byte that this table changes (trigger bytes aside),
  // told by the block test, which flags every such byte and maybe a few more: false when the table
  // leaves them as they are.
  bool mayChange(const unsigned char* p, std::size_t n) const;

  // The bytes among the 64 at `p` that leavesAlone calls busy, one bit each, told by block tests
  // (the letters, the markup characters and, as the table has them, the markers and the bytes
  // above 0x7F: a few more than the busy ones at most). Every bit is set when the table changes a
  // byte that these tests do not look for.
  std::uint64_t busyBytes(const unsigned char* p) const {
    switch (busyTests_) {
      case kBusyPlain:
        return BusyBytes<false, false>(p);
      case kBusyMarkers:
        return BusyBytes<true, false>(p);
      case kBusyHigh:
        return BusyBytes<false, true>(p);
      case kBusyMarkers | kBusyHigh:
        return BusyBytes<true, true>(p);
      default:
        return ~std::uint64_t{0};
    }
  }

 private:
  friend struct RewriteLoop;

  // What a byte becomes: the slot of its replacement; for a marker, kStateMask, whose bits of
  // the emphasis state pick one of the slots from it on (one for each state: the tags its toggle
  // writes, and the state's change); whether the trigger scan flags it (the first letter of "tp"
  // or "ww", any case, or "<"), so that it must be looked at whatever its slot: an entity list
  // may give "w" or "t" a replacement.
  struct ByteRule {
    std::uint8_t slot = 0;
    std::uint8_t toggle = 0;
    // kTriggerLetter or kTriggerTag for a trigger byte, 0 for any other.
    std::uint8_t trigger = 0;
    std::uint8_t unused = 0;  // (four bytes: one load)
  };
  static constexpr std::uint8_t kTriggerLetter = 1;  // may begin "tp" or "ww"
  static constexpr std::uint8_t kTriggerTag = 2;     // "<"
  // A replacement short enough to be stored in one move of sixteen bytes (a marker's tags: two);
  // 64 bytes, so that a slot's place is its number shifted.
  static constexpr std::size_t kShortSlot = 16;
  struct Slot {
    char text[2 * kShortSlot] = {};
    std::uint8_t size = 0;
    std::uint8_t unused0 = 0;
    // The bits of the emphasis state that a marker's slot changes, in kStateUnit.
    std::uint16_t flip = 0;
    std::uint8_t unused[28] = {};
  };
  static_assert(sizeof(Slot) == 64);
  // The loop keeps the emphasis state (IndexOf) in units of a slot's size, so that the state and
  // a byte's SlotPick give its slot's place by one addition.
  static constexpr unsigned kStateUnit = sizeof(Slot);

  static constexpr std::uint8_t kCopySlot = 0;  // the byte stays as it is
  // Told by the code: UTF-8, longer replacements, and those that may spell a web word with their
  // neighbours (EntityList::mayFormWebWord), which the rewrite's outcome tells.
  static constexpr std::uint8_t kOtherSlot = 1;
  // Adds a slot for `text` (at most 2 * kShortSlot bytes) and returns its number; one with the
  // same text and bits serves when there is one (`fresh`: never).
  std::uint8_t addSlot(std::string_view text, std::uint8_t flip = 0, bool fresh = false);
  // The slots of the markers, one for each value of the state's kStateMask bits.
  void addMarkerSlots();

  std::array<ByteRule, 256> rules_{};
  // For each byte, slot <= kOtherSlot || trigger != 0, made once for the table: the loop's one
  // test for the bytes that need more than their slot, a lookup of its own before the rule's.
  std::array<bool, 256> special_{};
  // For each byte, where its slot is, in bytes from the first slot, and its rule's toggle in
  // kStateUnit: each read by the loop's slot path as it is.
  std::array<std::uint32_t, 256> slotPlaces_{};
  std::array<std::uint32_t, 256> slotToggles_{};
  // StateOf for each index: the loop's way back, one lookup.
  std::array<EmphasisState, kStateMask + 1> states_{};
  // In the table itself, beside the rules: the loop reaches both from one register.
  std::array<Slot, 256> slots_{};
  std::size_t slotCount_ = 2;    // the copy slot and the other slot, then those added
  std::size_t longestSlot_ = 1;  // the largest size of a slot, and at least 1
  const EntityList* entities_ = nullptr;
  bool emphasis_ = false;
  bool utf8_ = false;
  bool highBytes_ = false;  // bytes above 0x7F may have an entry
  bool blockSkip_ = true;   // blocks without a busy byte can be passed over whole
  Runs runs_{};
  scan::BusyTest test_;                   // what the block test looks for
  scan::BusyTest triggerTest_;            // the same and ">", the end of "i>" and "strong>"
  std::array<std::uint8_t, 256> busy_{};  // see leavesAlone

  // What busyBytes tests besides the letters and the markup characters: the markers, the bytes
  // above 0x7F, the control bytes and 0x7F; kBusyUntold when some busy byte is none of these.
  enum BusyTests : std::uint8_t {
    kBusyPlain = 0,
    kBusyMarkers = 1,
    kBusyHigh = 2,
    kBusyUntold = 4
  };
  std::uint8_t busyTests_ = kBusyPlain;

  template <bool kMarkers, bool kHigh>
  static std::uint32_t BusyBlock(const unsigned char* p) {
    using namespace blocks;
    const Block v = Load(p);
    // Setting 0x20 folds T and W onto t and w, and no other byte.
    const Block folded = SetBits(v, 0x20);
    Block hits = Or(Or(Equal(folded, rules::kHttpPair[0]), Equal(folded, rules::kWwwPair[0])),
                    Or(Or(Equal(v, '<'), Equal(v, '>')), Or(Equal(v, '&'), Equal(v, '"'))));
    if (kMarkers) hits = Or(hits, Or(Equal(v, '_'), Equal(v, '*')));
    // The bytes outside printable ASCII but TAB and the line breaks around the lines: the control
    // bytes, 0x7F and, with or without kHigh (then a few more), the bytes above it. (v | 4) is
    // 0x0D for TAB and CR alone.
    constexpr scan::OutsideTest kOutside = scan::OutsideTest::Printable();
    const Block spaces = Or(Equal(SetBits(v, 0x04), 0x0D), Equal(v, '\n'));
    const Block outside = Greater(Add(v, Fill(kOutside.add)), Fill(kOutside.above));
    return Bits(Or(hits, AndNot(outside, spaces)));
  }
  template <bool kMarkers, bool kHigh>
  static std::uint64_t BusyBytes(const unsigned char* p) {
    return std::uint64_t{BusyBlock<kMarkers, kHigh>(p)} |
           std::uint64_t{BusyBlock<kMarkers, kHigh>(p + 16)} << 16 |
           std::uint64_t{BusyBlock<kMarkers, kHigh>(p + 32)} << 32 |
           std::uint64_t{BusyBlock<kMarkers, kHigh>(p + 48)} << 48;
  }
};

// Where a rewrite stops: nowhere; at a hand-written tag; at a trigger word (a web word or a
// tag).
enum class RewriteStops : std::uint8_t { kNone = 0, kTags = 1, kTriggers = 2 };

// What a rewrite met on its way.
struct RewriteOutcome {
  // A trigger word ("http", "www" or a hand-written tag, any case) was found, and the rewrite
  // stopped there. Only looked for when asked.
  bool trigger = false;
  // The trigger word found is "http" or "www" (the text may hold others further on).
  bool webWord = false;
  // With a trigger found: no "http" or "www" (any case) starts before this byte of the text.
  std::size_t webFrom = 0;
  // With a web word found: the end of what the rewrite wrote for the bytes before webFrom (when
  // its first bytes are copied as they are), which the caller may keep.
  char* resume = nullptr;
  // An entity replacement was written that may spell "http" or "www" together with its
  // neighbours (EntityList::mayFormWebWord).
  bool mayFormWebWord = false;
  // The open elements where the rewrite ended or stopped (RewriteTable::IndexOf).
  std::uint8_t stateAfter = 0;
  // The last bytes of UTF-8 text that begin a character the text does not finish: not written.
  // The caller puts them before the next piece of the same line.
  std::size_t unfinished = 0;
};

// The loops of RewriteTable::Runs with the blocks of the build, and with blocks of 32 bytes.
RewriteTable::Runs RewriteRunsWithBuildBlocks(bool utf8);
#ifdef QUILLPRESS_AVX2
RewriteTable::Runs RewriteRunsAvx2(bool utf8);
#endif

// Appends `text` to `out` with every byte rewritten as `table` says; `state` carries the open
// elements when the table marks emphasis.
//
// One pass over the text, a block of bytes at a time, finds the bytes to change and copies the runs
// between them. With `findTriggers` the same pass looks for the trigger words too, and stops as
// soon as it finds one: what it wrote so far and the elements it toggled are then the caller's to
// take back. `readAhead`: bytes past the text may be loaded (LineReader::kReadAhead of them); else
// its last block is copied first. `findTags` (without `findTriggers`): the same stop at a
// hand-written tag alone. (Inline: the loop is one call through the table.)
inline RewriteOutcome Rewrite(std::string_view text, const RewriteTable& table,
                              EmphasisState* state, OutputBuffer& out, bool findTriggers = false,
                              bool readAhead = false, bool findTags = false) {
  const RewriteStops stops = findTriggers ? RewriteStops::kTriggers
                             : findTags   ? RewriteStops::kTags
                                          : RewriteStops::kNone;
  return table.run(stops, readAhead)(text, table, state, out);
}
// The same, appending to a string.
RewriteOutcome Rewrite(std::string_view text, const RewriteTable& table, EmphasisState* state,
                       std::string& out);

// Rewrites the pieces of one line in turn, carrying a UTF-8 character that one piece begins and
// the next one finishes.
class PieceRewriter {
 public:
  RewriteOutcome write(std::string_view piece, const RewriteTable& table, EmphasisState* state,
                       OutputBuffer& out);

 private:
  std::string carried_;
};

}  // namespace quillpress
