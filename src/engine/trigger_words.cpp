#include "engine/trigger_words.h"

#include <algorithm>
#include <cstring>

#include "base/text.h"
#include "engine/byte_scan.h"

namespace quillpress {

namespace {

// The search runs over every line three times per conversion (link detector, escaper, emphasis
// stage), so it must be cheap: it tests a block of bytes at a time for three-letter sequences
// that the words hold, and only where one shows up does it search the few bytes around for the
// words themselves. "http" holds "ttp", "www" is one, and "i>" and "strong>" end in ">": all rare
// in prose, so the exact search seldom runs.

// The block test reads two bytes past the block: the rest of a sequence starting in it.
constexpr std::size_t kAhead = scan::kTriggerAhead;
// Where a sequence or ">" starts in [i, i + kBlock), the word starts at i - 6 at the earliest
// ("strong>") and ends before i + kBlock + kAhead ("www" starting at the block's last byte).
constexpr std::size_t kBefore = 6;

// Whether `text` holds one of the words, in one pass over its few bytes.
bool ExactSearch(std::string_view text, bool markupWords) {
  // `word` is in small letters and signs.
  const auto wordAt = [text](std::size_t at, std::string_view word) {
    if (text.size() - at < word.size()) return false;
    for (std::size_t k = 1; k < word.size(); ++k) {
      if (FoldAscii(text[at + k]) != word[k]) return false;
    }
    return true;
  };
  for (std::size_t at = 0; at < text.size(); ++at) {
    switch (FoldAscii(text[at])) {
      case 'h':
        if (wordAt(at, "http")) return true;
        break;
      case 'w':
        if (wordAt(at, "www")) return true;
        break;
      case 'i':
        if (markupWords && wordAt(at, "i>")) return true;
        break;
      case 's':
        if (markupWords && wordAt(at, "strong>")) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

// Whether a trigger word (with `markupWords`, all four; else "http" and "www") stands near the
// block of sixteen bytes at `at` in `line`, in which scan::TriggerMask showed a place.
bool TriggerNearBlock(std::string_view line, std::size_t at, bool markupWords) {
  constexpr std::size_t kSpan = scan::kBlock + kAhead;
  const std::size_t from = at < kBefore ? 0 : at - kBefore;
  return ExactSearch(line.substr(from, std::min(line.size(), at + kSpan) - from), markupWords);
}

bool MayHoldTrigger(const unsigned char* p, bool markupWords) {
  return scan::TriggerMask(p, markupWords) != 0;
}

// Whether the trigger words stand near the block at `at`. The test reads kAhead bytes past the
// block, so it applies while at + kBlock + kAhead <= line.size().
bool TriggerInBlock(std::string_view line, std::size_t at, bool markupWords) {
  return MayHoldTrigger(reinterpret_cast<const unsigned char*>(line.data()) + at, markupWords) &&
         TriggerNearBlock(line, at, markupWords);
}

// Whether the line holds "http" or "www" (and, with `markupWords`, "i>" or "strong>"), ASCII
// letters compared without regard to case.
bool HoldsTrigger(std::string_view line, bool markupWords) {
  const auto* const data = reinterpret_cast<const unsigned char*>(line.data());
  const std::size_t size = line.size();
  constexpr std::size_t kSpan = scan::kBlock + kAhead;  // bytes one block test reads
  if (size < kSpan) {
    // A short line (or the end of one), padded with NULs, which match nothing, to two blocks.
    unsigned char padded[2 * scan::kBlock + kAhead] = {};
    if (size > 0) std::memcpy(padded, data, size);
    const bool candidate =
        MayHoldTrigger(padded, markupWords) ||
        (size > scan::kBlock && MayHoldTrigger(padded + scan::kBlock, markupWords));
    return candidate && ExactSearch(line, markupWords);
  }
  std::size_t i = 0;
  for (; i + kSpan <= size; i += scan::kBlock) {
    if (TriggerInBlock(line, i, markupWords)) return true;
  }
  // A last block, overlapping the one before, reaches the last place a sequence can start; the
  // two bytes after it can still be a ">".
  if (i < size && TriggerInBlock(line, size - kSpan, markupWords)) return true;
  return markupWords && (data[size - 1] == '>' || data[size - 2] == '>') &&
         ExactSearch(line.substr(size - kBefore - kAhead), markupWords);
}

}  // namespace

TriggerWord TriggerWordAt(std::string_view text, std::size_t at) {
  // Whether `word` (small letters) stands in the text from `from` on, within it.
  const auto spelled = [text](std::size_t from, std::string_view word) {
    if (from > text.size() || text.size() - from < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
      if (FoldAscii(text[from + k]) != word[k]) return false;
    }
    return true;
  };
  switch (FoldAscii(text[at])) {
    case 't':
      return at >= 2 && spelled(at - 2, "http") ? TriggerWord::kWeb : TriggerWord::kNone;
    case 'w':
      return spelled(at, "www") ? TriggerWord::kWeb : TriggerWord::kNone;
    case '>':
      return (at >= 1 && spelled(at - 1, "i>")) || (at >= 6 && spelled(at - 6, "strong>"))
                 ? TriggerWord::kMarkup
                 : TriggerWord::kNone;
    default:
      return TriggerWord::kNone;
  }
}

bool HoldsWebWord(std::string_view line) {
  return HoldsTrigger(line, false);
}

bool HoldsEscapeTrigger(std::string_view line) {
  return HoldsTrigger(line, true);
}

}  // namespace quillpress
