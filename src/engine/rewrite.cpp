#include "engine/rewrite.h"

#include <algorithm>
#include <bit>
#include <cstring>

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

// Appends to a string through a small buffer of its own: the many short pieces of a rewritten
// line (runs of unchanged bytes, references, elements) are copied with a few moves each, and the
// string sees a few large appends.
class StagedOutput {
 public:
  explicit StagedOutput(std::string& out) : out_(out) {}
  ~StagedOutput() { flush(); }
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  void append(const char* p, std::size_t n) {
    if (n > kSize - used_) {
      flush();
      if (n > kSize / 2) {
        out_.append(p, n);
        return;
      }
    }
    char* const to = buffer_ + used_;
    used_ += n;
    // Two copies of fixed size that overlap cover the usual short pieces without a call.
    if (n >= 16 && n <= 32) {
      std::memcpy(to, p, 16);
      std::memcpy(to + n - 16, p + n - 16, 16);
    } else if (n >= 8 && n < 16) {
      std::memcpy(to, p, 8);
      std::memcpy(to + n - 8, p + n - 8, 8);
    } else if (n >= 4 && n < 8) {
      std::memcpy(to, p, 4);
      std::memcpy(to + n - 4, p + n - 4, 4);
    } else if (n < 4) {
      for (std::size_t k = 0; k < n; ++k)
        to[k] = p[k];
    } else {
      std::memcpy(to, p, n);
    }
  }
  void append(std::string_view bytes) { append(bytes.data(), bytes.size()); }

  // The string with everything appended so far, for writers that append to it themselves.
  std::string& string() {
    flush();
    return out_;
  }

 private:
  static constexpr std::size_t kSize = 4096;

  void flush() {
    out_.append(buffer_, used_);
    used_ = 0;
  }

  std::string& out_;
  std::size_t used_ = 0;
  char buffer_[kSize];
};

constexpr bool IsMarkup(unsigned char c) {
  return c == '>' || c == '<' || c == '&' || c == '"';
}

}  // namespace

RewriteTable::RewriteTable(const EntityList* entities, bool escape, bool emphasis, bool utf8)
    : entities_(escape ? entities : nullptr), escape_(escape), emphasis_(emphasis), utf8_(utf8) {
  if (emphasis) {
    actions_['_'] = kUnderscore;
    actions_['*'] = kAsterisk;
  }
  if (utf8) {
    for (int c = 0x80; c < 256; ++c)
      actions_[c] = kUtf8;
    highBytes_ = true;
  }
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
                     StagedOutput& out) {
    out.append(open ? closing : opening);
    open = !open;
  }

  // Writes the entity list's replacement for byte `c`; its own markers mark emphasis too.
  static void ApplyEntity(unsigned char c, const RewriteTable& table, EmphasisState* state,
                          StagedOutput& out, RewriteOutcome& outcome) {
    const std::string_view replacement = table.entities_->replacement(c);
    if (table.entities_->mayFormWebWord(c)) outcome.mayFormWebWord = true;
    if (table.emphasis_ && table.entities_->holdsMarker(c)) {
      Rewrite(replacement, RewriteTable::EmphasisOnly(), state, out.string());
    } else {
      out.append(replacement);
    }
  }

  // Writes the character whose UTF-8 sequence of `length` bytes is at `p`.
  static void ApplyCharacter(const unsigned char* p, std::size_t length, const RewriteTable& table,
                             EmphasisState* state, StagedOutput& out, RewriteOutcome& outcome) {
    const std::uint32_t codePoint = Utf8Decode(p, length);
    // The entity list names Latin-1 characters by their byte.
    if (table.entities_ != nullptr && codePoint >= 0xA0 && codePoint <= 0xFF &&
        table.entities_->has(static_cast<unsigned char>(codePoint))) {
      ApplyEntity(static_cast<unsigned char>(codePoint), table, state, out, outcome);
    } else {
      AppendCharacterReference(codePoint, out.string());
    }
  }

  // Writes the change for byte `c`, whose action is not kCopy.
  static void Apply(unsigned char c, const RewriteTable& table, EmphasisState* state,
                    StagedOutput& out, RewriteOutcome& outcome) {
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
                                            StagedOutput& out, RewriteOutcome& outcome,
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

  static RewriteOutcome Run(std::string_view text, const RewriteTable& table, EmphasisState* state,
                            std::string& out, bool findTriggers) {
    RewriteOutcome outcome;
    // A line with a trigger word is written otherwise: found first, so no work is thrown away.
    if (findTriggers && HoldsEscapeTrigger(text)) {
      outcome.trigger = true;
      return outcome;
    }
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    // Runs of bytes that stay as they are are copied in one piece.
    std::size_t runStart = 0;
    std::size_t end = size;  // less when the text ends inside a UTF-8 character
    // In UTF-8 text only the first byte of a character needs a look: it writes the character
    // whole.
    const scan::WorkBytes work{table.escape_, table.highBytes_ && !table.utf8_, table.emphasis_,
                               table.utf8_};
    StagedOutput staged(out);
    for (std::size_t i = 0; i < size; i += scan::kBlock) {
      std::uint32_t mask = 0xFFFF;
      if (i + scan::kBlock > size) {
        // The last bytes, padded to a block; the padding is masked off.
        unsigned char padded[scan::kBlock] = {};
        std::memcpy(padded, bytes + i, size - i);
        if (table.blockSkip_) mask = scan::WorkMask(padded, work);
        mask &= (std::uint32_t{1} << (size - i)) - 1;
      } else if (table.blockSkip_) {
        mask = scan::WorkMask(bytes + i, work);
      }
      // The bytes of the block that may change.
      for (; mask != 0; mask &= mask - 1) {
        const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(mask));
        // The continuation bytes of a character already written, and what follows an unfinished
        // one.
        if (at < runStart || at >= end) continue;
        const unsigned char c = bytes[at];
        const std::uint8_t action = table.actions_[c];
        if (action == RewriteTable::kCopy) continue;
        staged.append(text.data() + runStart, at - runStart);
        if (action == RewriteTable::kUtf8) {
          ApplyUtf8At(text, at, table, state, staged, outcome, runStart, end);
        } else {
          Apply(c, table, state, staged, outcome);
          runStart = at + 1;
        }
      }
    }
    staged.append(text.data() + runStart, end - runStart);
    return outcome;
  }
};

RewriteOutcome Rewrite(std::string_view text, const RewriteTable& table, EmphasisState* state,
                       std::string& out, bool findTriggers) {
  return RewriteLoop::Run(text, table, state, out, findTriggers);
}

RewriteOutcome PieceRewriter::write(std::string_view piece, const RewriteTable& table,
                                    EmphasisState* state, std::string& out) {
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
