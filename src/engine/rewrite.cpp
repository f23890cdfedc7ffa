#include "engine/rewrite.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/text.h"
#include "base/utf8.h"
#include "engine/byte_scan.h"
#include "engine/entity_list.h"
#include "engine/trigger_words.h"

namespace quillpress {

namespace {

// The numeric reference of a markup character.
std::string_view MarkupReference(unsigned char c) {
  switch (c) {
    case '>':
      return "&#062;";
    case '<':
      return "&#060;";
    case '&':
      return "&#038;";
    default:
      return "&#034;";
  }
}

constexpr bool IsMarkup(unsigned char c) {
  return c == '>' || c == '<' || c == '&' || c == '"';
}

}  // namespace

RewriteTable::RewriteTable(const EntityList* entities, bool escape, bool emphasis, bool utf8)
    : slots_(2), entities_(escape ? entities : nullptr), emphasis_(emphasis), utf8_(utf8) {
  if (emphasis) {
    // The opening element, and the closing one at the slot the toggle bit adds.
    rules_['_'] = {addSlot("<i>"), 1};
    addSlot("</i>");
    rules_['*'] = {addSlot("<strong>"), 2};
    addSlot("");
    addSlot("</strong>");
  }
  if (utf8) {
    for (int c = 0x80; c < 256; ++c)
      rules_[c].slot = kOtherSlot;
    highBytes_ = true;
  }
  // In UTF-8 text only the first byte of a character needs a look: it writes the character
  // whole.
  scan::WorkBytes work{escape, highBytes_ && !utf8, emphasis, utf8};
  test_ = scan::WorkTest::For(work, false);
  triggerTest_ = scan::WorkTest::For(work, true);
  if (!escape) return;
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    if (utf8 && byte >= 0x80) continue;
    if (IsMarkup(byte)) {
      rules_[byte] = {addSlot(MarkupReference(byte)), 0};
    } else if (entities_ != nullptr && entities_->has(byte)) {
      // A replacement that holds a marker marks emphasis too: the code writes it.
      const std::string_view replacement = entities_->replacement(byte);
      rules_[byte] = {replacement.size() <= sizeof(Slot::text) &&
                              !(emphasis && entities_->holdsMarker(byte)) && slots_.size() < 256
                          ? addSlot(replacement, entities_->mayFormWebWord(byte))
                          : kOtherSlot,
                      0};
      // The block test knows the markup characters, the high bytes and, with emphasis on, the
      // markers; an entry for any other ASCII byte makes every block worth a look.
      if (byte >= 0x80) {
        highBytes_ = true;
      } else if (!(emphasis && (byte == '_' || byte == '*'))) {
        blockSkip_ = false;
      }
    }
  }
  work.highBytes = highBytes_ && !utf8;
  test_ = scan::WorkTest::For(work, false);
  triggerTest_ = scan::WorkTest::For(work, true);
  for (int c = 0; c < 256; ++c)
    busy_[c] = rules_[c].slot != kCopySlot ? 1 : 0;
  for (unsigned char c : {'t', 'T', 'w', 'W', '>'})
    busy_[c] = 1;
  // What the block tests of busyBytes must look for.
  for (int c = 0; c < 256; ++c) {
    if (busy_[c] == 0) continue;
    if (c >= 0x80) {
      busyTests_ |= kBusyHigh;
    } else if (c == '_' || c == '*') {
      busyTests_ |= kBusyMarkers;
    } else if (std::string_view("tTwW<>&\"").find(static_cast<char>(c)) == std::string_view::npos) {
      busyTests_ |= kBusyUntold;
    }
  }
}

std::uint8_t RewriteTable::addSlot(std::string_view text, bool mayFormWebWord) {
  Slot slot;
  std::memcpy(slot.text, text.data(), text.size());
  slot.size = static_cast<std::uint8_t>(text.size());
  slot.mayFormWebWord = mayFormWebWord;
  slots_.push_back(slot);
  longestSlot_ = std::max(longestSlot_, text.size());
  return static_cast<std::uint8_t>(slots_.size() - 1);
}

const RewriteTable& RewriteTable::EscapeOnly() {
  static const RewriteTable table(nullptr, true, false);
  return table;
}

const RewriteTable& RewriteTable::EmphasisOnly(bool utf8) {
  static const RewriteTable bytes(nullptr, false, true);
  static const RewriteTable characters(nullptr, false, true, true);
  return utf8 ? characters : bytes;
}

const RewriteTable& RewriteTable::NonAsciiOnly() {
  static const RewriteTable table(nullptr, false, false, true);
  return table;
}

// The loop itself, with the table's private parts at hand.
//
// The bytes that stay as they are are stored into the output sixteen at a time, ahead of need,
// into room made for the worst case beforehand; a byte that a slot replaces is one store of the
// slot and one of the sixteen bytes after it, and moves the rest of the output on by the slot's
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
  static void MakeRoom(std::size_t next, const RewriteTable& table, OutputBuffer& out,
                       Position& at) {
    out.advanceTo(at.at(next));
    const std::size_t room = (kChunk + 2 * scan::kBlock) * table.longestSlot_ + 2 * scan::kBlock;
    at.to = reinterpret_cast<std::uintptr_t>(out.room(room)) - next;
    at.roomEnd = next + kChunk;
  }

  // Writes the entity list's replacement for byte `c`; its own markers mark emphasis too.
  static void ApplyEntity(unsigned char c, const RewriteTable& table, EmphasisState* state,
                          OutputBuffer& out, RewriteOutcome& outcome) {
    const std::string_view replacement = table.entities_->replacement(c);
    if (table.entities_->mayFormWebWord(c)) outcome.mayFormWebWord = true;
    if (table.emphasis_ && table.entities_->holdsMarker(c)) {
      Rewrite(replacement, RewriteTable::EmphasisOnly(), state, out);
    } else {
      out.append(replacement);
    }
  }

  // Writes the character whose UTF-8 sequence of `length` bytes is at `p`.
  static void ApplyCharacter(const unsigned char* p, std::size_t length, const RewriteTable& table,
                             EmphasisState* state, OutputBuffer& out, RewriteOutcome& outcome) {
    const std::uint32_t codePoint = Utf8Decode(p, length);
    // The entity list names Latin-1 characters by their byte.
    if (table.entities_ != nullptr && codePoint >= 0xA0 && codePoint <= 0xFF &&
        table.entities_->has(static_cast<unsigned char>(codePoint))) {
      ApplyEntity(static_cast<unsigned char>(codePoint), table, state, out, outcome);
    } else {
      char reference[kLongestReference];
      const char* const at = FormatCharacterReference(codePoint, reference);
      out.append(at, static_cast<std::size_t>(reference + kLongestReference - at));
    }
  }

  // Writes the change for the byte `j` of the block at `block`, the text's byte `k`, that no slot
  // holds: the UTF-8 character it begins, or an entity list's replacement. A character that the
  // text does not finish is not written, and the text ends before it.
  [[gnu::noinline]] static void ApplyOther(const unsigned char* block, std::size_t j, std::size_t k,
                                           std::string_view text, const RewriteTable& table,
                                           EmphasisState* state, OutputBuffer& out,
                                           RewriteOutcome& outcome, Position& at) {
    out.advanceTo(at.at(k));
    SaveState(at.state, state);
    const unsigned char c = block[j];
    std::size_t next = k + 1;
    if (table.utf8_ && c >= 0x80) {
      const std::size_t length = Utf8SequenceLength(c);
      if (length > text.size() - k) {
        outcome.unfinished = text.size() - k;
        at.end = k;
        at.skipBelow = SIZE_MAX;
        return;
      }
      ApplyCharacter(block + j, length, table, state, out, outcome);
      next = k + length;
      at.skipBelow = next;
    } else {
      ApplyEntity(c, table, state, out, outcome);
    }
    at.state = StateIndex(state);
    at.to = reinterpret_cast<std::uintptr_t>(out.room(0)) - next;
    MakeRoom(next, table, out, at);
    // The rest of the block (and of a character's bytes, the bytes after it).
    Store16(at.at(next), block + (next - (k - j)));
  }

  // Rewrites the block of sixteen bytes at `block`, which are the text's from `i` on (or a copy
  // of them), of which the bytes of `valid` count; 35 bytes from `block` on may be read. False
  // when a trigger word stands in it.
  template <bool kFindTriggers, bool kUtf8>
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
        if (i >= at.roomEnd) MakeRoom(at.skipBelow, table, out, at);
        Store16(at.at(at.skipBelow), block + (at.skipBelow - i));
      }
    } else {
      if (i >= at.roomEnd) MakeRoom(i, table, out, at);
      Store16(at.at(i), block);
    }
    blocks::Block hits = scan::WorkBlock(block, test);
    if (kFindTriggers) hits = blocks::Or(hits, scan::WebPairBlock(block));
    std::uint32_t mask = table.blockSkip_ ? blocks::Bits(hits) & valid : valid;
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
        ApplyOther(block, j, k, text, table, state, out, outcome, at);
        continue;
      }
      const RewriteTable::Slot& slot = slots[rule.slot + (at.state & rule.toggle)];
      at.state ^= rule.toggle;
      at.mayFormWebWord |= slot.mayFormWebWord;
      Store16(at.at(k), slot.text);
      at.to += slot.size;
      at.to -= 1;
      Store16(at.at(k + 1), block + j + 1);
    }
    return true;
  }

  template <bool kFindTriggers, bool kUtf8>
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
    // A block reads 35 bytes (Block): the blocks that read only the text's bytes come first,
    // with no test of the end.
    constexpr std::size_t kSpan = 3 * scan::kBlock;
    const std::size_t inside = size >= kSpan ? size - kSpan + 1 : 0;
    std::size_t i = 0;
    bool whole = true;
    for (; i < inside; i += scan::kBlock) {
      if (!Block<kFindTriggers, kUtf8>(bytes + i, i, 0xFFFF, text, table, test, state, out, outcome,
                                       at, rules, slots)) {
        whole = false;
        break;
      }
    }
    // The last bytes: read past the text where that is allowed (LineReader::kReadAhead), else
    // from a copy padded with NULs, which match nothing; the bytes past the text are masked off.
    unsigned char padded[2 * kSpan];
    const unsigned char* tail = bytes + i;
    if (whole && i < size && !readAhead) {
      std::memset(padded, 0, sizeof padded);
      std::memcpy(padded, bytes + i, size - i);
      tail = padded;
    }
    for (std::size_t b = 0; whole && i + b < size; b += scan::kBlock) {
      const std::size_t left = size - i - b;
      const std::uint32_t valid = left < scan::kBlock ? blocks::FirstBits(left) : 0xFFFF;
      whole = Block<kFindTriggers, kUtf8>(tail + b, i + b, valid, text, table, test, state, out,
                                          outcome, at, rules, slots);
    }
    SaveState(at.state, state);
    outcome.mayFormWebWord = outcome.mayFormWebWord || at.mayFormWebWord;
    if (whole) out.advanceTo(at.at(at.end));
    return outcome;
  }
};

RewriteOutcome Rewrite(std::string_view text, const RewriteTable& table, EmphasisState* state,
                       OutputBuffer& out, bool findTriggers, bool readAhead) {
  if (table.utf8()) {
    return findTriggers ? RewriteLoop::Run<true, true>(text, table, state, out, readAhead)
                        : RewriteLoop::Run<false, true>(text, table, state, out, readAhead);
  }
  return findTriggers ? RewriteLoop::Run<true, false>(text, table, state, out, readAhead)
                      : RewriteLoop::Run<false, false>(text, table, state, out, readAhead);
}

RewriteOutcome Rewrite(std::string_view text, const RewriteTable& table, EmphasisState* state,
                       std::string& out) {
  OutputBuffer buffer;
  const RewriteOutcome outcome = Rewrite(text, table, state, buffer);
  out.append(buffer.view());
  return outcome;
}

RewriteOutcome PieceRewriter::write(std::string_view piece, const RewriteTable& table,
                                    EmphasisState* state, OutputBuffer& out) {
  RewriteOutcome outcome;
  if (!carried_.empty()) {
    const std::size_t length = Utf8SequenceLength(static_cast<unsigned char>(carried_[0]));
    const std::size_t take = std::min(length - carried_.size(), piece.size());
    carried_.append(piece.substr(0, take));
    piece.remove_prefix(take);
    if (carried_.size() < length) return outcome;
    outcome = Rewrite(carried_, table, state, out);
    carried_.clear();
  }
  const RewriteOutcome rest = Rewrite(piece, table, state, out);
  outcome.mayFormWebWord = outcome.mayFormWebWord || rest.mayFormWebWord;
  carried_.assign(piece.substr(piece.size() - rest.unfinished));
  return outcome;
}

}  // namespace quillpress
