#include "engine/rewrite.h"

#include <algorithm>
#include <cstring>

#include "base/processor.h"
#include "base/utf8.h"
#include "engine/entity_list.h"
#include "engine/rewrite_loop.h"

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
    : entities_(escape ? entities : nullptr),
      emphasis_(emphasis),
      utf8_(utf8),
      wideBlocks_(HasAvx2()) {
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
  for (unsigned char c : {'t', 'T', 'w', 'W', '>'})
    rules_[c].triggerByte = true;
  if (!escape) return;
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    if (utf8 && byte >= 0x80) continue;
    if (IsMarkup(byte)) {
      rules_[byte].slot = addSlot(MarkupReference(byte));
    } else if (entities_ != nullptr && entities_->has(byte)) {
      // A replacement that holds a marker marks emphasis too: the code writes it.
      const std::string_view replacement = entities_->replacement(byte);
      // The replacement, not an element: a marker with an entry toggles nothing.
      rules_[byte].slot = replacement.size() <= sizeof(Slot::text) &&
                                  !(emphasis && entities_->holdsMarker(byte)) &&
                                  slotCount_ < slots_.size()
                              ? addSlot(replacement, entities_->mayFormWebWord(byte))
                              : kOtherSlot;
      rules_[byte].toggle = 0;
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
  slot.stateBits = mayFormWebWord ? kWebWordBit : 0;
  slots_[slotCount_++] = slot;
  longestSlot_ = std::max(longestSlot_, text.size());
  return static_cast<std::uint8_t>(slotCount_ - 1);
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

void RewriteLoop::ApplyEntity(unsigned char c, const RewriteTable& table, EmphasisState* state,
                              OutputBuffer& out, RewriteOutcome& outcome) {
  const std::string_view replacement = table.entities_->replacement(c);
  if (table.entities_->mayFormWebWord(c)) outcome.mayFormWebWord = true;
  if (table.emphasis_ && table.entities_->holdsMarker(c)) {
    Rewrite(replacement, RewriteTable::EmphasisOnly(), state, out);
  } else {
    out.append(replacement);
  }
}

void RewriteLoop::ApplyCharacter(const unsigned char* p, std::size_t length,
                                 const RewriteTable& table, EmphasisState* state, OutputBuffer& out,
                                 RewriteOutcome& outcome) {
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

[[gnu::noinline]] RewriteLoop::Applied RewriteLoop::ApplyOther(
    const unsigned char* block, std::size_t j, std::size_t k, std::string_view text,
    const RewriteTable& table, EmphasisState* state, OutputBuffer& out, RewriteOutcome& outcome,
    Position at, std::size_t room) {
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
      return {at, 0};
    }
    ApplyCharacter(block + j, length, table, state, out, outcome);
    next = k + length;
    at.skipBelow = next;
  } else {
    ApplyEntity(c, table, state, out, outcome);
  }
  at.state = StateIndex(state) | (at.state & kWebWordBit);
  at.to = reinterpret_cast<std::uintptr_t>(out.room(0)) - next;
  MakeRoom(next, room, out, at);
  return {at, next};
}

RewriteOutcome RewriteWithBuildBlocks(std::string_view text, const RewriteTable& table,
                                      EmphasisState* state, OutputBuffer& out, bool findTriggers,
                                      bool readAhead) {
  return RewriteLoop::With<scan::Blocks>(text, table, state, out, findTriggers, readAhead);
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
