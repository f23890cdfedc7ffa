#include "engine/entity_list.h"

#include "base/file_io.h"
#include "base/line_list.h"
#include "base/text.h"
#include "engine/trigger_words.h"

namespace quillpress {

namespace {

constexpr bool IsMarkup(unsigned char c) {
  return c == '>' || c == '<' || c == '&' || c == '"';
}

bool MayFormWebWord(std::string_view replacement) {
  if (replacement.empty()) return true;
  const char first = FoldAscii(replacement.front());
  const char last = FoldAscii(replacement.back());
  // "http" and "www" continue with t, p or w, and go on after h, t or w.
  return first == 't' || first == 'p' || first == 'w' || last == 'h' || last == 't' ||
         last == 'w' || HoldsWebWord(replacement);
}

}  // namespace

EntityList EntityList::FromLines(const LineList& lines) {
  EntityList list;
  for (std::string_view line : lines) {
    const std::size_t tab = line.find('\t');
    // No TAB: not an entry. A name of any length but one byte can never match a byte.
    if (tab != 1) continue;
    const auto c = static_cast<unsigned char>(line[0]);
    // The markup characters always become numeric references; the first line for a byte wins.
    if (IsMarkup(c) || list.has_[c]) continue;
    const std::string_view replacement = line.substr(tab + 1);
    list.has_[c] = true;
    list.replacements_[c].assign(replacement);
    list.mayFormWebWord_[c] = MayFormWebWord(replacement);
    list.anyMayFormWebWord_ = list.anyMayFormWebWord_ || list.mayFormWebWord_[c];
    list.holdsMarker_[c] = replacement.find_first_of("_*") != std::string_view::npos;
  }
  return list;
}

EntityList EntityList::FromText(std::string_view text) {
  return FromLines(LineList::FromText(text));
}

EntityList EntityList::LoadFromFile(const std::string& path) {
  return FromLines(LineList::FromBytes(ReadWholeFile(path)));
}

}  // namespace quillpress
