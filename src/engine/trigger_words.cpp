#include "engine/trigger_words.h"

#include <bit>
#include <cstring>

#include "base/text.h"
#include "engine/byte_scan.h"
#include "engine/line_rules.h"

namespace quillpress {

namespace {

// The first trigger word of the text that settles the search: a web word; a markup word too
// with `markupWords` and `firstMarkup`; else the kind of the strongest found (kWeb over kMarkup).
// The search runs over lines again and again (escaper, emphasis stage, long lines), so it tests
// sixteen bytes at a time for the bytes that the rewrite's scan flags too, and tells each flagged
// byte as the rewrite does.
TriggerWord Search(std::string_view text, bool markupWords, bool firstMarkup) {
  const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  TriggerWord found = TriggerWord::kNone;
  // Only t, w and (while tags are looked for) "<" are flagged, so every word told is one
  // asked for.
  const auto inBlock = [&](const unsigned char* block, std::size_t at) {
    for (std::uint32_t mask = blocks::Bits(scan::TriggerBlock(block, markupWords)); mask != 0;
         mask &= mask - 1) {
      const std::size_t k = at + static_cast<std::size_t>(std::countr_zero(mask));
      const TriggerWord word = TriggerWordAt(text, k);
      if (word == TriggerWord::kNone) continue;
      found = word;
      if (word == TriggerWord::kWeb || firstMarkup) return true;
      // A markup word: only a web word can change the answer now.
      markupWords = false;
    }
    return false;
  };
  // The blocks whose test reads only the text's bytes, then the last bytes padded with NULs,
  // which match nothing: nothing past the text is read.
  constexpr std::size_t kSpan = scan::kBlock + scan::kPairAhead;
  std::size_t i = 0;
  for (; i + kSpan <= size; i += scan::kBlock) {
    if (inBlock(bytes + i, i)) return found;
  }
  if (i == size) return found;
  unsigned char padded[kSpan] = {};
  std::memcpy(padded, bytes + i, size - i);
  inBlock(padded, i);
  return found;
}

}  // namespace

TriggerWord TriggerWordAt(std::string_view text, std::size_t at) {
  const char* const p = text.data();
  const std::size_t after = text.size() - at;  // the bytes from `at` on
  // Setting 0x20 folds an ASCII capital onto its small letter and no other byte onto a small
  // letter, so a word of letters is compared as one number.
  const auto letters = [](const char* from, std::string_view word) {
    std::uint32_t have;
    std::uint32_t want;
    std::memcpy(&have, from, 4);
    std::memcpy(&want, word.data(), 4);
    return (have | 0x20202020u) == want;
  };
  const auto letter = [](char c, char small) { return (c | 0x20) == small; };
  switch (FoldAscii(p[at])) {
    case rules::kHttpPair[0]:
      return at >= rules::kHttpPairAt && after >= 2 &&
                     letters(p + at - rules::kHttpPairAt, rules::kWebWords[0])
                 ? TriggerWord::kWeb
                 : TriggerWord::kNone;
    case rules::kWwwPair[0]:
      return after >= 3 && letter(p[at + 1], rules::kWebWords[1][1]) &&
                     letter(p[at + 2], rules::kWebWords[1][2])
                 ? TriggerWord::kWeb
                 : TriggerWord::kNone;
    case '<':
      return rules::TagAt(text, at) ? TriggerWord::kMarkup : TriggerWord::kNone;
    default:
      return TriggerWord::kNone;
  }
}

bool HoldsTag(std::string_view text) {
  const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  const auto inBlock = [&](const unsigned char* block, std::size_t at) {
    for (std::uint32_t mask = blocks::Bits(blocks::Equal(blocks::Load(block), '<')); mask != 0;
         mask &= mask - 1) {
      const std::size_t k = at + static_cast<std::size_t>(std::countr_zero(mask));
      if (k < size && rules::TagAt(text, k)) return true;
    }
    return false;
  };
  std::size_t i = 0;
  for (; i + scan::kBlock <= size; i += scan::kBlock) {
    if (inBlock(bytes + i, i)) return true;
  }
  if (i == size) return false;
  // The last bytes padded with NULs, which match nothing.
  unsigned char padded[scan::kBlock] = {};
  std::memcpy(padded, bytes + i, size - i);
  return inBlock(padded, i);
}

bool HoldsWebWord(std::string_view line) {
  return Search(line, false, false) != TriggerWord::kNone;
}

bool HoldsTrigger(std::string_view line) {
  return Search(line, true, true) != TriggerWord::kNone;
}

TriggerWord StrongestTrigger(std::string_view text, bool markupWords) {
  return Search(text, markupWords, false);
}

}  // namespace quillpress
