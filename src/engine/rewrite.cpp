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
    : entities_(escape ? entities : nullptr), emphasis_(emphasis), utf8_(utf8) {
  if (emphasis) {
    actions_['_'] = kUnderscore;
    actions_['*'] = kAsterisk;
  }
  if (utf8) {
    for (int c = 0x80; c < 256; ++c)
      actions_[c] = kUtf8;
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
      actions_[byte] = kMarkup;
    } else if (entities_ != nullptr && entities_->has(byte)) {
      actions_[byte] = kEntity;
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
    busy_[c] = actions_[c] != kCopy ? 1 : 0;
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
struct RewriteLoop {
  static void Toggle(bool& open, std::string_view opening, std::string_view closing,
                     OutputBuffer& out) {
    out.append(open ? closing : opening);
    open = !open;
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

  // Writes the change for byte `c`, whose action is not kCopy.
  static void Apply(unsigned char c, const RewriteTable& table, EmphasisState* state,
                    OutputBuffer& out, RewriteOutcome& outcome) {
    switch (table.actions_[c]) {
      case RewriteTable::kMarkup:
        out.append(MarkupReference(c));
        break;
      case RewriteTable::kEntity:
        ApplyEntity(c, table, state, out, outcome);
        break;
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

  // Writes the UTF-8 character that starts with the byte at `i` and moves `runStart` past it, or
  // finds it unfinished at the end of the text and stops there (`end`).
  [[gnu::noinline]] static void ApplyUtf8At(std::string_view text, std::size_t i,
                                            const RewriteTable& table, EmphasisState* state,
                                            OutputBuffer& out, RewriteOutcome& outcome,
                                            std::size_t& runStart, std::size_t& end) {
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t length = Utf8SequenceLength(bytes[i]);
    if (length > text.size() - i) {
      outcome.unfinished = text.size() - i;
      runStart = end = i;
      return;
    }
    ApplyCharacter(bytes + i, length, table, state, out, outcome);
    runStart = i + length;
  }

  // Where a rewrite is.
  struct Position {
    std::size_t runStart = 0;  // the first byte not yet written: runs of bytes that stay as they
                               // are are copied in one piece
    std::size_t end = 0;       // less than the text's size when it ends inside a UTF-8 character
  };

  // Rewrites the block of sixteen bytes at `block`, which are the text's from `i` on (or a copy
  // of them), of which the bytes of `valid` count. False when a trigger word stands in it.
  template <bool kFindTriggers>
  [[gnu::always_inline]] static bool Block(const unsigned char* block, std::size_t i,
                                           std::uint32_t valid, std::string_view text,
                                           const RewriteTable& table, const scan::WorkTest& test,
                                           EmphasisState* state, OutputBuffer& out,
                                           RewriteOutcome& outcome, Position& at) {
    blocks::Block hits = scan::WorkBlock(block, test);
    if (kFindTriggers) hits = blocks::Or(hits, scan::WebPairBlock(block));
    std::uint32_t mask = table.blockSkip_ ? blocks::Bits(hits) & valid : valid;
    // The bytes of the block that may change or begin or end a trigger word.
    for (; mask != 0; mask &= mask - 1) {
      const std::size_t k = i + static_cast<std::size_t>(std::countr_zero(mask));
      const auto c = static_cast<unsigned char>(text[k]);
      const std::uint8_t action = table.actions_[c];
      if (kFindTriggers && (action == RewriteTable::kCopy || c == '>')) {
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
      // The continuation bytes of a character already written, and what follows an unfinished
      // one.
      if (action == RewriteTable::kCopy || k < at.runStart || k >= at.end) continue;
      out.append(text.data() + at.runStart, k - at.runStart);
      if (action == RewriteTable::kUtf8) {
        ApplyUtf8At(text, k, table, state, out, outcome, at.runStart, at.end);
      } else {
        Apply(c, table, state, out, outcome);
        at.runStart = k + 1;
      }
    }
    return true;
  }

  template <bool kFindTriggers>
  static RewriteOutcome Run(std::string_view text, const RewriteTable& table, EmphasisState* state,
                            OutputBuffer& out, bool readAhead) {
    RewriteOutcome outcome;
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    const scan::WorkTest& test = kFindTriggers ? table.triggerTest_ : table.test_;
    Position at{0, size};
    // The bytes a block test reads: its block, and for the pair test one more. The blocks whose
    // test reads only the text's bytes come first, with no test of the end.
    constexpr std::size_t kSpan = scan::kBlock + (kFindTriggers ? scan::kPairAhead : 0);
    const std::size_t inside = size >= kSpan ? size - kSpan + 1 : 0;
    std::size_t i = 0;
    for (; i < inside; i += scan::kBlock) {
      if (!Block<kFindTriggers>(bytes + i, i, 0xFFFF, text, table, test, state, out, outcome, at)) {
        return outcome;
      }
    }
    // The last bytes: read past the text where that is allowed, else padded with NULs, which
    // match nothing; the bytes past the text are masked off.
    for (; i < size; i += scan::kBlock) {
      const std::size_t left = size - i;
      const std::uint32_t valid = left < scan::kBlock ? blocks::FirstBits(left) : 0xFFFF;
      const unsigned char* block = bytes + i;
      unsigned char padded[kSpan] = {};
      if (!readAhead) {
        std::memcpy(padded, block, std::min(left, kSpan));
        block = padded;
      }
      if (!Block<kFindTriggers>(block, i, valid, text, table, test, state, out, outcome, at)) {
        return outcome;
      }
    }
    out.append(text.data() + at.runStart, at.end - at.runStart);
    return outcome;
  }
};

RewriteOutcome Rewrite(std::string_view text, const RewriteTable& table, EmphasisState* state,
                       OutputBuffer& out, bool findTriggers, bool readAhead) {
  return findTriggers ? RewriteLoop::Run<true>(text, table, state, out, readAhead)
                      : RewriteLoop::Run<false>(text, table, state, out, readAhead);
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
