#include "engine/entity_list.h"

#include "base/file_io.h"
#include "base/line_list.h"
#include "base/text.h"
#include "base/utf8.h"
#include "engine/line_rules.h"

namespace quillpress {

namespace {

// The one character that `name` is, or -1: a UTF-8 character in a UTF-8 list, a byte in any
// other (rules::CharacterAt, as the text is read).
long NameCharacter(std::string_view name, bool utf8) {
  if (name.empty()) return -1;
  std::size_t length = 0;
  const char32_t c = rules::CharacterAt(name, 0, utf8, length);
  if (name.size() != length) return -1;
  return static_cast<long>(rules::StandsFor(c));
}

// The replacement as the document writes it: markup stays markup (it is the list's own), the
// characters the document cannot hold as a byte become references.
std::string Written(std::string_view replacement, bool utf8) {
  std::string out;
  for (std::size_t k = 0; k < replacement.size();) {
    std::size_t length = 0;
    rules::WriteHeld(rules::StandsFor(rules::CharacterAt(replacement, k, utf8, length)), utf8, out);
    k += length;
  }
  return out;
}

}  // namespace

bool EntityList::MayFormWebWord(std::string_view replacement) {
  if (replacement.empty()) return true;
  const auto first = static_cast<unsigned char>(replacement.front());
  const auto last = static_cast<unsigned char>(replacement.back());
  return rules::HasWebLetter(first, rules::kAfterFirst) ||
         rules::HasWebLetter(last, rules::kBeforeLast) || rules::HoldsWebWord(replacement);
}

EntityList EntityList::FromLines(const LineList& lines, bool utf8) {
  EntityList list;
  for (std::string_view line : lines) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    const long named = NameCharacter(line.substr(0, tab), utf8);
    if (named < 0) continue;
    const auto c = static_cast<char32_t>(named);
    // The markup characters always become numeric references; the first line for a character
    // wins.
    if ((c < 0x80 && rules::IsMarkup(static_cast<unsigned char>(c))) || list.entries_.contains(c)) {
      continue;
    }
    list.entries_.emplace(c, Written(line.substr(tab + 1), utf8));
  }
  for (int b = 0; b < 256; ++b) {
    const std::string* replacement = list.find(rules::StandsFor(static_cast<char32_t>(b)));
    if (replacement == nullptr) continue;
    list.has_[b] = true;
    list.replacements_[b] = *replacement;
    list.mayFormWebWord_[b] = MayFormWebWord(*replacement);
    list.anyMayFormWebWord_ = list.anyMayFormWebWord_ || list.mayFormWebWord_[b];
    list.holdsMarker_[b] = replacement->find_first_of("_*") != std::string::npos;
    if (rules::HasWebLetter(static_cast<unsigned char>(b), rules::kInWebWord)) {
      list.replacesWebLetters_ = true;
    }
  }
  return list;
}

EntityList EntityList::FromText(std::string_view text) {
  const bool bom = text.starts_with(kUtf8Bom);
  if (bom) text.remove_prefix(kUtf8Bom.size());
  Utf8Check check;
  check.feed(text, true);
  return FromLines(LineList::FromText(text), ReadsAsUtf8(bom, check));
}

EntityList EntityList::LoadFromFile(const std::string& path) {
  return FromText(ReadWholeFile(path, kMostBytes).view());
}

}  // namespace quillpress
