#include <algorithm>

#include "engine/byte_scan.h"
#include "engine/stages.h"
#include "engine/trigger_words.h"

namespace quillpress {

namespace {

// The numeric reference of a markup character, or an empty view for any other byte.
std::string_view MarkupReference(char c) {
  switch (c) {
    case '>':
      return "&#062;";
    case '<':
      return "&#060;";
    case '&':
      return "&#038;";
    case '"':
      return "&#034;";
    default:
      return {};
  }
}

// Whether the eight bytes at `p` may hold a byte to replace: a markup character, or, when
// `highBits` is set, any byte above 0x7F (where all entries but the markup characters lie).
bool MayNeedReplacing(const char* p, std::uint64_t highBits) {
  using namespace scan;
  // Two tests for four characters: '"' (0x22) and '&' (0x26) differ only in bit 2, '<' (0x3C)
  // and '>' (0x3E) only in bit 1.
  constexpr std::uint64_t kWithoutBit2 = kOnes * 0xFB;
  constexpr std::uint64_t kWithoutBit1 = kOnes * 0xFD;
  const std::uint64_t word = Load(p);
  return (BytesEqual(word & kWithoutBit2, '"') | BytesEqual(word & kWithoutBit1, '<') |
          (word & highBits)) != 0;
}

}  // namespace

void EscapeLine(std::string_view line, const EntityList* entities, std::string& out) {
  if (HoldsEscapeTrigger(line)) {
    out.append(line);
    return;
  }
  // Runs of bytes that need no replacement are copied in one piece; only the bytes marked in
  // `stops` (markup characters, and bytes with an entry when the list is in use) are replaced.
  // Eight-byte stretches that cannot hold such a byte are passed over whole; an entity list with
  // entries for ASCII bytes other than markup has every byte looked up.
  const std::array<bool, 256>& stops =
      entities != nullptr ? entities->stops() : EntityList::MarkupStops();
  const bool wordSkip = entities == nullptr || !entities->hasAsciiEntries();
  const std::uint64_t highBits = entities != nullptr ? scan::kHighBits : 0;
  const char* const data = line.data();
  const std::size_t size = line.size();
  std::size_t runStart = 0;
  std::size_t i = 0;
  while (i < size) {
    if (wordSkip && i + scan::kWordBytes <= size && !MayNeedReplacing(data + i, highBits)) {
      i += scan::kWordBytes;
      continue;
    }
    const std::size_t end = wordSkip ? std::min(size, i + scan::kWordBytes) : size;
    for (; i < end; ++i) {
      const auto c = static_cast<unsigned char>(data[i]);
      if (!stops[c]) continue;
      out.append(data + runStart, i - runStart);
      const std::string_view reference = MarkupReference(data[i]);
      out.append(reference.empty() ? entities->replacement(c) : reference);
      runStart = i + 1;
    }
  }
  out.append(data + runStart, size - runStart);
}

std::string EscapeLine(std::string_view line, const EntityList* entities) {
  std::string out;
  out.reserve(line.size());
  EscapeLine(line, entities, out);
  return out;
}

}  // namespace quillpress
