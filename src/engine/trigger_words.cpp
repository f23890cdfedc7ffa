#include "engine/trigger_words.h"

#include <algorithm>
#include <cstring>

#include "base/text.h"
#include "engine/byte_scan.h"

namespace quillpress {

namespace {

// The search runs over every line three times per conversion (link detector, escaper, emphasis
// stage), so it must be cheap: it tests a word of eight bytes at a time for what every trigger
// word must contain, and only where that shows up does it search the few bytes around for the
// words themselves. "http" holds "tt", "www" holds "ww", and "i>" and "strong>" end in ">": all
// rare in prose, so the exact search seldom runs.
//
// Successive eight-byte loads overlap by one byte (a step of seven), so that every pair of
// neighbouring bytes lies whole inside one load; a pair is then two marked bytes next to each
// other within the 64-bit value, which holds in either byte order.

constexpr std::size_t kStep = scan::kWordBytes - 1;
// Where a pair or ">" lies at [i, i + 8), the word starts at i - 6 at the earliest ("strong>")
// and ends before i + 8 + 2 ("www" whose first two letters are the last byte and the next).
constexpr std::size_t kBefore = 6;
constexpr std::size_t kAfter = 2;

// Whether `text` holds one of the words, in one pass over its few bytes.
bool ExactSearch(std::string_view text, bool markupWords) {
  const auto wordAt = [text](std::size_t at, std::string_view word) {
    return text.size() - at >= word.size() && EqualsNoCase(text.substr(at, word.size()), word);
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

// Whether the eight bytes at `p` may hold "tt", "ww" (either case) or, with `markupWords`, ">".
bool MayHoldTrigger(const char* p, bool markupWords) {
  using namespace scan;
  const std::uint64_t word = Load(p) | kFold;
  const std::uint64_t t = BytesEqual(word, 't');
  const std::uint64_t w = BytesEqual(word, 'w');
  std::uint64_t candidates = (t & (t >> 8)) | (w & (w >> 8));
  if (markupWords) candidates |= BytesEqual(word, '>');
  return candidates != 0;
}

// Whether the line holds "http" or "www" (and, with `markupWords`, "i>" or "strong>"), ASCII
// letters compared without regard to case.
bool HoldsTrigger(std::string_view line, bool markupWords) {
  const char* const data = line.data();
  const std::size_t size = line.size();
  const auto around = [&](std::size_t i) {
    const std::size_t from = i < kBefore ? 0 : i - kBefore;
    const std::size_t to = std::min(size, i + scan::kWordBytes + kAfter);
    return line.substr(from, to - from);
  };
  std::size_t i = 0;
  for (; i + scan::kWordBytes <= size; i += kStep) {
    if (MayHoldTrigger(data + i, markupWords) && ExactSearch(around(i), markupWords)) return true;
  }
  // The last few bytes, padded with NULs, which match nothing.
  char tail[scan::kWordBytes] = {};
  if (size > i) std::memcpy(tail, data + i, size - i);
  return MayHoldTrigger(tail, markupWords) && ExactSearch(around(i), markupWords);
}

}  // namespace

bool HoldsWebWord(std::string_view line) {
  return HoldsTrigger(line, false);
}

bool HoldsEscapeTrigger(std::string_view line) {
  return HoldsTrigger(line, true);
}

}  // namespace quillpress
