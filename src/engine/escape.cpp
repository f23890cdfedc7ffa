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

// Whether the block at `p` may hold a byte to replace: a markup character or, with
// `highBytes`, any byte above 0x7F (where all entries but the markup characters then lie).
bool MayNeedReplacing(const unsigned char* p, bool highBytes) {
  const unsigned char high = highBytes ? 1 : 0;
  unsigned char flags[scan::kBlock];
  for (std::size_t k = 0; k < scan::kBlock; ++k) {
    const unsigned char c = p[k];
    flags[k] = static_cast<unsigned char>((c == '<') | (c == '>') | (c == '&') | (c == '"') |
                                          ((c >> 7) & high));
  }
  return scan::AnySet(flags);
}

}  // namespace

void EscapeLine(std::string_view line, const EntityList* entities, std::string& out) {
  if (HoldsEscapeTrigger(line)) {
    out.append(line);
    return;
  }
  // Runs of bytes that need no replacement are copied in one piece; only the bytes marked in
  // `stops` (markup characters, and bytes with an entry when the list is in use) are replaced.
  // Blocks that cannot hold such a byte are passed over whole; an entity list with entries for
  // ASCII bytes other than markup has every byte looked up.
  const std::array<bool, 256>& stops =
      entities != nullptr ? entities->stops() : EntityList::MarkupStops();
  const bool blockSkip = entities == nullptr || !entities->hasAsciiEntries();
  const bool highBytes = entities != nullptr;
  const auto* const bytes = reinterpret_cast<const unsigned char*>(line.data());
  const char* const data = line.data();
  const std::size_t size = line.size();
  std::size_t runStart = 0;
  std::size_t i = 0;
  while (i < size) {
    if (blockSkip && i + scan::kBlock <= size && !MayNeedReplacing(bytes + i, highBytes)) {
      i += scan::kBlock;
      continue;
    }
    const std::size_t end = blockSkip ? std::min(size, i + scan::kBlock) : size;
    for (; i < end; ++i) {
      const unsigned char c = bytes[i];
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
