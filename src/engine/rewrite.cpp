/*
 * Turns a line's bytes into document text through tables of 256 entries, built once per
 * combination of escaping, entities, emphasis and UTF-8. The constructor gives a byte a slot, a
 * short ready text with the state change it brings, or marks it for code to handle, then derives
 * the lookup arrays and block tests from those rules. The loop itself lives in rewrite_loop.h and
 * comes back here for bytes no slot can serve, handing over its write position and emphasis state
 * and taking both back. PieceRewriter feeds the same loop with pieces, carrying a character cut
 * between two of them.
 */
#include "engine/rewrite.h"

#include <algorithm>
#include <cstring>

#include "base/processor.h"
#include "base/utf8.h"
#include "engine/entity_list.h"
#include "engine/rewrite_loop.h"

namespace quillpress {

RewriteTable::RewriteTable(const EntityList* entities, bool escape, bool emphasis, bool utf8)
    : entities_(escape ? entities : nullptr), emphasis_(emphasis), utf8_(utf8) {
#ifdef QUILLPRESS_AVX2
  // The processor is asked first: AVX2 instructions fault where it lacks them.
  runs_ = HasAvx2() ? RewriteRunsAvx2(utf8) : RewriteRunsWithBuildBlocks(utf8);
#else
  runs_ = RewriteRunsWithBuildBlocks(utf8);
#endif
  for (unsigned index = 0; index <= kStateMask; ++index)
    states_[index] = StateOf(index);
  // Markers go first, so that the escape loop below can replace their slots when an entity is set
  // for "_" or "*". A marker without an entity is held as itself there and keeps what it gets
  // here.
  if (emphasis) addMarkerSlots();
  if (utf8) {
    // Sends every high byte to ApplyOther, which decodes the whole character; entities for such
    // characters are looked up there, not by byte.
    for (int c = 0x80; c < 256; ++c)
      rules_[c].slot = kOtherSlot;
    highBytes_ = true;
  }
  // In UTF-8 text only the first byte of a character needs a look: it writes the character
  // whole.
  scan::BusyBytes busy{escape, highBytes_ && !utf8, emphasis, utf8};
  for (const unsigned char c : rules::kTriggerBytes)
    rules_[c].trigger = c == '<' ? kTriggerTag : kTriggerLetter;
  if (escape) {
    for (int c = 0; c < 256; ++c) {
      const auto byte = static_cast<unsigned char>(c);
      if (utf8 && byte >= 0x80) continue;
      if (rules::IsMarkup(byte)) {
        rules_[byte].slot = addSlot(rules::MarkupReference(byte));
      } else if (entities_ != nullptr && entities_->has(byte)) {
        // A replacement that holds a marker marks emphasis too: the code writes it.
        const std::string_view replacement = entities_->replacement(byte);
        // The replacement, not an element: a marker with an entry toggles nothing.
        rules_[byte].slot = replacement.size() <= kShortSlot &&
                                    !(emphasis && entities_->holdsMarker(byte)) &&
                                    !entities_->mayFormWebWord(byte) && slotCount_ < slots_.size()
                                ? addSlot(replacement)
                                : kOtherSlot;
        // Undoes what addMarkerSlots set. With a toggle left in place, the open elements would
        // shift the slot number, and an entity for "_" would give a neighbouring slot's text.
        rules_[byte].toggle = 0;
        // The block test knows the markup characters, the bytes a document cannot hold, the high
        // bytes and, with emphasis on, the markers; an entry for any other ASCII byte makes every
        // block worth a look.
        if (byte >= 0x80) {
          highBytes_ = true;
        } else if (byte >= 0x20 && byte != 0x7F && !(emphasis && (byte == '_' || byte == '*'))) {
          // An entry for "a", say, is such a byte: a block of plain letters would pass the test
          // and the "a" in it would be missed.
          blockSkip_ = false;
        }
      } else {
        // The byte as the document holds it (rules::WriteHeld): itself, or a reference.
        std::string held;
        rules::WriteHeld(rules::StandsFor(byte), utf8, held);
        if (held.size() != 1 || static_cast<unsigned char>(held[0]) != byte) {
          // With the table full, the byte still comes out the same, only slower: ApplyEntity works
          // out its text again.
          rules_[byte].slot = slotCount_ < slots_.size() ? addSlot(held) : kOtherSlot;
        }
      }
    }
  }
  // Set again because an entity or a reference loop entry above may have turned highBytes_ on
  // after busy was made.
  busy.highBytes = highBytes_ && !utf8;
  // Where no block can be passed over, the test finds every byte: the loop has no other case.
  test_ = blockSkip_ ? scan::BusyTest::For(busy, false) : scan::BusyTest::Every();
  triggerTest_ = blockSkip_ ? scan::BusyTest::For(busy, true) : scan::BusyTest::Every();
  for (int c = 0; c < 256; ++c) {
    special_[c] = rules_[c].slot <= kOtherSlot || rules_[c].trigger != 0;
    // Slot numbers, toggles and Slot::flip are all scaled by kStateUnit, so they combine with a
    // scaled state without a multiplication per byte.
    slotPlaces_[c] = rules_[c].slot * kStateUnit;
    slotToggles_[c] = rules_[c].toggle * kStateUnit;
  }
  for (int c = 0; c < 256; ++c)
    busy_[c] = rules_[c].slot != kCopySlot ? 1 : 0;
  // Trigger bytes count as busy even where they are copied unchanged, since the web words and tags
  // are found through them.
  for (const unsigned char c : rules::kTriggerBytes)
    busy_[c] = 1;
  // What the block tests of busyBytes must look for.
  for (int c = 0; c < 256; ++c) {
    if (busy_[c] == 0) continue;
    if (c >= 0x80) {
      busyTests_ |= kBusyHigh;
    } else if (c == '_' || c == '*') {
      busyTests_ |= kBusyMarkers;
    } else if (c >= 0x20 && c != 0x7F && !rules::IsMarkup(static_cast<unsigned char>(c)) &&
               std::find(rules::kTriggerBytes.begin(), rules::kTriggerBytes.end(), c) ==
                   rules::kTriggerBytes.end()) {
      // (The trigger bytes and markup characters that BusyBlock tests.)
      busyTests_ |= kBusyUntold;
    }
  }
}

void RewriteTable::addMarkerSlots() {
  for (const rules::Element e : {rules::Element::kItalic, rules::Element::kBold}) {
    const unsigned char marker =
        e == rules::Element::kItalic ? rules::kItalicMarker : rules::kBoldMarker;
    const auto first = static_cast<std::uint8_t>(slotCount_);
    // One slot for each state, in index order, so the marker's slot is first plus the state's
    // index. The flip is the old index XOR the new one: going from 0 to 1 gives 1, and from 1 back
    // to 0 gives 1 again.
    for (unsigned index = 0; index <= kStateMask; ++index) {
      EmphasisState state = StateOf(index);
      std::string tags;
      rules::Toggle(state, e, tags);
      // Always a new slot: reusing an equal text would leave a gap in the run and lose the flip.
      addSlot(tags, static_cast<std::uint8_t>(index ^ IndexOf(state)), true);
    }
    rules_[marker] = {first, static_cast<std::uint8_t>(kStateMask)};
  }
}

// The text must fit Slot::text and a slot must be free; neither is tested here. Unless `fresh` is
// set, bytes with equal texts share one slot.
std::uint8_t RewriteTable::addSlot(std::string_view text, std::uint8_t flip, bool fresh) {
  Slot slot;
  std::memcpy(slot.text, text.data(), text.size());
  slot.size = static_cast<std::uint8_t>(text.size());
  slot.flip = static_cast<std::uint16_t>(flip * kStateUnit);
  if (!fresh) {
    // Slots 0 and 1 take no part, so a text never resolves to either of them. Slots with a flip
    // are passed over too, as they would change the state.
    for (std::size_t k = 2; k < slotCount_; ++k) {
      const Slot& other = slots_[k];
      if (other.flip == 0 && std::string_view(other.text, other.size) == text) {
        return static_cast<std::uint8_t>(k);
      }
    }
  }
  slots_[slotCount_++] = slot;
  longestSlot_ = std::max(longestSlot_, text.size());
  return static_cast<std::uint8_t>(slotCount_ - 1);
}

// May answer true for a line that stays as it is, for instance whenever blocks cannot be skipped.
bool RewriteTable::mayChange(const unsigned char* p, std::size_t n) const {
  if (!blockSkip_) return true;
  std::size_t k = 0;
  for (; k + scan::kBlock <= n; k += scan::kBlock) {
    if (blocks::Bits(scan::BusyBlock(p + k, test_)) != 0) return true;
  }
  if (k == n) return false;
  // The last bytes, copied: nothing past them is read.
  unsigned char last[scan::kBlock] = {};
  std::memcpy(last, p + k, n - k);
  // The zeros that fill the block could count as busy, so only the bits of real bytes are kept:
  // the first 5 for a tail of 5.
  return (blocks::Bits(scan::BusyBlock(last, test_)) & blocks::FirstBits(n - k)) != 0;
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

const RewriteTable& RewriteTable::Plain(bool utf8) {
  static const RewriteTable bytes(nullptr, true, false);
  static const RewriteTable characters(nullptr, true, false, true);
  return utf8 ? characters : bytes;
}

void RewriteLoop::ApplyReplacement(std::string_view replacement, const RewriteTable& table,
                                   EmphasisState* state, OutputBuffer& out,
                                   RewriteOutcome& outcome) {
  // Tells AppendChangedParagraph to search the written text for a web word, which the line itself
  // need not hold.
  if (EntityList::MayFormWebWord(replacement)) outcome.mayFormWebWord = true;
  if (table.emphasis_ && replacement.find_first_of("_*") != std::string_view::npos) {
    // This table neither escapes nor knows entities, so markup in the replacement stays intact and
    // the call cannot lead back here.
    Rewrite(replacement, RewriteTable::EmphasisOnly(), state, out);
  } else {
    out.append(replacement);
  }
}

void RewriteLoop::ApplyEntity(unsigned char c, const RewriteTable& table, EmphasisState* state,
                              OutputBuffer& out, RewriteOutcome& outcome) {
  if (table.entities_ != nullptr && table.entities_->has(c)) {
    ApplyReplacement(table.entities_->replacement(c), table, state, out, outcome);
    return;
  }
  // A byte whose slot did not fit in the table.
  std::string held;
  if (rules::IsMarkup(c)) {
    held = rules::MarkupReference(c);
  } else {
    rules::WriteHeld(rules::StandsFor(c), table.utf8_, held);
  }
  out.append(held);
}

void RewriteLoop::ApplyCharacter(const unsigned char* p, std::size_t length,
                                 const RewriteTable& table, EmphasisState* state, OutputBuffer& out,
                                 RewriteOutcome& outcome) {
  // All `length` bytes must be present; ApplyOther checks that before calling.
  const char32_t character = rules::StandsFor(Utf8Decode(p, length));
  if (table.entities_ != nullptr) {
    // An entity wins over both the replacement reference and the numeric one.
    if (const std::string* replacement = table.entities_->find(character)) {
      ApplyReplacement(*replacement, table, state, out, outcome);
      return;
    }
  }
  if (rules::CannotHold(character)) {
    out.append(rules::kReplacementReference);
    return;
  }
  char reference[kLongestReference];
  const char* const at = FormatCharacterReference(character, reference);
  // The reference is right-aligned in the array: if it has 6 characters, `at` lies 6 before the
  // array's end.
  out.append(at, static_cast<std::size_t>(reference + kLongestReference - at));
}

[[gnu::noinline]] RewriteLoop::Applied RewriteLoop::ApplyOther(
    const unsigned char* block, std::size_t j, std::size_t k, std::string_view text,
    const RewriteTable& table, EmphasisState* state, OutputBuffer& out, RewriteOutcome& outcome,
    Position at, std::size_t room) {
  // The loop keeps its end of output and its state to itself; both are stored before the helpers
  // append or toggle, and fetched again afterwards.
  out.advanceTo(at.at(k));
  SaveState(at.state, table, state);
  const unsigned char c = block[j];
  std::size_t next = k + 1;
  if (table.utf8_ && c >= 0x80) {
    const std::size_t length = Utf8SequenceLength(c);
    if (length > text.size() - k) {
      // A character cut by the end of the text writes nothing: with 2 of its 3 bytes there,
      // unfinished is 2 and PieceRewriter keeps them.
      outcome.unfinished = text.size() - k;
      at.end = k;
      at.skipBelow = SIZE_MAX;
      return {at, 0};
    }
    ApplyCharacter(block + j, length, table, state, out, outcome);
    next = k + length;
    at.skipBelow = next;
  } else {
    ApplyEntity(c, table, state, out, outcome);
  }
  at.state = StateIndex(state);
  // The place is stored less the text offset, so that adding `next` gives the buffer's end: an end
  // at 1000 with next 8 is kept as 992.
  at.to = reinterpret_cast<std::uintptr_t>(out.room(0)) - next;
  MakeRoom(next, room, out, at);
  return {at, next};
}

RewriteTable::Runs RewriteRunsWithBuildBlocks(bool utf8) {
  return RewriteLoop::Runs<scan::Blocks>(utf8);
}

RewriteOutcome Rewrite(std::string_view text, const RewriteTable& table, EmphasisState* state,
                       std::string& out) {
  OutputBuffer buffer;
  const RewriteOutcome outcome = Rewrite(text, table, state, buffer);
  // `out` is untouched until the whole text has been read.
  out.append(buffer.view());
  return outcome;
}

RewriteOutcome PieceRewriter::write(std::string_view piece, const RewriteTable& table,
                                    EmphasisState* state, OutputBuffer& out) {
  RewriteOutcome outcome;
  if (!carried_.empty()) {
    const std::size_t length = Utf8SequenceLength(static_cast<unsigned char>(carried_[0]));
    // Takes just the bytes the cut character lacks: with 2 of 3 carried, 1 from this piece.
    const std::size_t take = std::min(length - carried_.size(), piece.size());
    carried_.append(piece.substr(0, take));
    piece.remove_prefix(take);
    // The piece was too short to complete it; everything stays carried and nothing is written.
    if (carried_.size() < length) return outcome;
    outcome = Rewrite(carried_, table, state, out);
    carried_.clear();
  }
  const RewriteOutcome rest = Rewrite(piece, table, state, out);
  // Only this flag covers the whole piece; the other fields describe at most the carried
  // character.
  outcome.mayFormWebWord = outcome.mayFormWebWord || rest.mayFormWebWord;
  // Empties the carry when nothing was left unfinished.
  carried_.assign(piece.substr(piece.size() - rest.unfinished));
  return outcome;
}

}  // namespace quillpress
