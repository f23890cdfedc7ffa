#include "engine/entity_list.h"

#include "base/executable_path.h"
#include "base/file_io.h"
#include "base/line_list.h"

namespace quillpress {

namespace {

constexpr bool IsMarkup(unsigned char c) {
  return c == '>' || c == '<' || c == '&' || c == '"';
}

}  // namespace

const std::array<bool, 256>& EntityList::MarkupStops() {
  static const std::array<bool, 256> stops = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
      table[c] = IsMarkup(static_cast<unsigned char>(c));
    return table;
  }();
  return stops;
}

EntityList EntityList::FromLines(const LineList& lines) {
  EntityList list;
  for (std::string_view line : lines) {
    const std::size_t tab = line.find('\t');
    // No TAB: not an entry. A name of any length but one byte can never match a byte.
    if (tab != 1) continue;
    const auto c = static_cast<unsigned char>(line[0]);
    // The markup characters always become numeric references; the first line for a byte wins.
    if (IsMarkup(c) || list.has_[c]) continue;
    list.has_[c] = true;
    list.stops_[c] = true;
    list.replacements_[c].assign(line.substr(tab + 1));
    if (c < 0x80) list.hasAsciiEntries_ = true;
  }
  return list;
}

EntityList EntityList::FromText(std::string_view text) {
  return FromLines(LineList::FromText(text));
}

EntityList EntityList::LoadFromFile(const std::string& path) {
  return FromLines(LineList::FromBytes(ReadWholeFile(path)));
}

std::string EntityListFilePath() {
  return ExecutableTwin(".ent");
}

}  // namespace quillpress
