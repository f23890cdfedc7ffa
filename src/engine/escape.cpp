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

}  // namespace

void EscapeLine(std::string_view line, const EntityList* entities, std::string& out) {
  if (HoldsEscapeTrigger(line)) {
    out.append(line);
    return;
  }
  // Runs of bytes that need no replacement are copied in one piece; only the bytes marked in
  // `stops` (markup characters, and bytes with an entity when the list is in use) are looked at.
  const std::array<bool, 256>& stops =
      entities != nullptr ? entities->stops() : EntityList::MarkupStops();
  const char* const data = line.data();
  const std::size_t size = line.size();
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (!stops[c]) continue;
    out.append(data + runStart, i - runStart);
    const std::string_view reference = MarkupReference(data[i]);
    out.append(reference.empty() ? entities->replacement(c) : reference);
    runStart = i + 1;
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
