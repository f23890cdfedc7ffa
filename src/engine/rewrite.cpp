#include "engine/rewrite.h"

#include <bit>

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

RewriteTable::RewriteTable(const EntityList* entities, bool escape, bool emphasis)
    : entities_(escape ? entities : nullptr), escape_(escape), emphasis_(emphasis) {
  if (emphasis) {
    actions_['_'] = kUnderscore;
    actions_['*'] = kAsterisk;
  }
  if (!escape) return;
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsMarkup(byte)) {
      actions_[byte] = kMarkup;
    } else if (entities_ != nullptr && entities_->has(byte)) {
      actions_[byte] = kEntity;
      // The block test knows the markup characters, the markers and the high bytes; an entry for
      // any other ASCII byte makes every block worth a look.
      if (byte >= 0x80) {
        highBytes_ = true;
      } else if (byte != '_' && byte != '*') {
        blockSkip_ = false;
      }
    }
  }
}

const RewriteTable& RewriteTable::EscapeOnly() {
  static const RewriteTable table(nullptr, true, false);
  return table;
}

const RewriteTable& RewriteTable::EmphasisOnly() {
  static const RewriteTable table(nullptr, false, true);
  return table;
}

// The loop itself, with the table's private parts at hand.
struct RewriteLoop {
  static void Toggle(bool& open, std::string_view opening, std::string_view closing,
                     std::string& out) {
    out.append(open ? closing : opening);
    open = !open;
  }

  // Writes the change for byte `c`, whose action is not kCopy.
  static void Apply(unsigned char c, const RewriteTable& table, EmphasisState* state,
                    std::string& out, RewriteOutcome& outcome) {
    switch (table.actions_[c]) {
      case RewriteTable::kMarkup:
        out.append(MarkupReference(c));
        break;
      case RewriteTable::kEntity: {
        const std::string_view replacement = table.entities_->replacement(c);
        if (table.entities_->mayFormWebWord(c)) outcome.mayFormWebWord = true;
        if (table.emphasis_ && table.entities_->holdsMarker(c)) {
          Rewrite(replacement, RewriteTable::EmphasisOnly(), state, out);
        } else {
          out.append(replacement);
        }
        break;
      }
      case RewriteTable::kUnderscore:
        Toggle(state->italicOpen, "<i>", "</i>", out);
        break;
      case RewriteTable::kAsterisk:
        Toggle(state->boldOpen, "<strong>", "</strong>", out);
        break;
      default:
        break;
    }
  }

  static RewriteOutcome Run(std::string_view text, const RewriteTable& table, EmphasisState* state,
                            std::string& out, bool findTriggers) {
    RewriteOutcome outcome;
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    // Runs of bytes that stay as they are are copied in one piece.
    std::size_t runStart = 0;
    const auto changeAt = [&](std::size_t i) {
      const unsigned char c = bytes[i];
      if (table.actions_[c] == RewriteTable::kCopy) return;
      out.append(text.data() + runStart, i - runStart);
      Apply(c, table, state, out, outcome);
      runStart = i + 1;
    };
    const std::size_t span = scan::kBlock + (findTriggers ? scan::kTriggerAhead : 0);
    const scan::WorkBytes work{table.escape_, table.highBytes_, table.emphasis_};
    const auto changeIn = [&](const unsigned char* block, std::size_t blockAt, std::size_t limit) {
      std::uint32_t mask = table.blockSkip_ ? scan::WorkMask(block, work) : 0xFFFF;
      for (; mask != 0; mask &= mask - 1) {
        const std::size_t k = blockAt + static_cast<std::size_t>(std::countr_zero(mask));
        if (k >= limit) break;
        changeAt(k);
      }
    };
    std::size_t i = 0;
    for (; i + span <= size; i += scan::kBlock) {
      if (findTriggers && scan::TriggerMask(bytes + i, true) != 0 &&
          TriggerInWindow(text, i, true)) {
        outcome.trigger = true;
        return outcome;
      }
      changeIn(bytes + i, i, size);
    }
    if (findTriggers && HoldsTriggerFrom(text, i, true)) {
      outcome.trigger = true;
      return outcome;
    }
    for (; i < size; ++i) changeAt(i);
    out.append(text.data() + runStart, size - runStart);
    return outcome;
  }
};

RewriteOutcome Rewrite(std::string_view text, const RewriteTable& table, EmphasisState* state,
                       std::string& out, bool findTriggers) {
  return RewriteLoop::Run(text, table, state, out, findTriggers);
}

}  // namespace quillpress
