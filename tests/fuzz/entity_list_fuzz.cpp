// The entity-list parser against its rules read naively: a list in UTF-8 (a byte order mark, or
// well-formed UTF-8 with a byte above 0x7F) names a character by itself, any other list by one
// byte; in a UTF-8 list a byte that begins no well-formed sequence is U+FFFD alone; the name stands
// for its character (rules::StandsFor); the line's first TAB ends the name; the first line for a
// character wins; the markup characters never have an entry; the replacement keeps its ASCII and
// writes the rest as the document holds it (rules::WriteHeld).
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "base/line_list.h"
#include "base/utf8.h"
#include "engine/entity_list.h"
#include "engine/line_rules.h"

namespace {

// The characters of `text`: UTF-8 ones, or bytes. A sequence counts when the whole-text check
// finds it well-formed on its own.
template <typename Each>
void ForEachCharacter(std::string_view text, bool utf8, Each&& each) {
  const auto* const p = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t k = 0; k < text.size();) {
    if (!utf8 || p[k] < 0x80) {
      each(char32_t{p[k]});
      ++k;
      continue;
    }
    const std::size_t n = quillpress::Utf8SequenceLength(p[k]);
    if (n > 1 && n <= text.size() - k && quillpress::IsUtf8Text(text.substr(k, n))) {
      each(static_cast<char32_t>(quillpress::Utf8Decode(p + k, n)));
      k += n;
    } else {
      each(char32_t{0xFFFD});
      ++k;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillpress;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool bom = text.starts_with(kUtf8Bom);
  if (bom) text.remove_prefix(kUtf8Bom.size());
  const bool utf8 = bom || IsUtf8Text(text);
  std::map<char32_t, std::string> expected;
  for (std::string_view line : LineList::FromText(text)) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos || tab == 0) continue;
    char32_t name = 0;
    std::size_t characters = 0;
    ForEachCharacter(line.substr(0, tab), utf8, [&](char32_t c) {
      name = c;
      ++characters;
    });
    if (characters != 1) continue;
    name = rules::StandsFor(name);
    if ((name < 0x80 && rules::IsMarkup(static_cast<unsigned char>(name))) ||
        expected.contains(name)) {
      continue;
    }
    std::string written;
    ForEachCharacter(line.substr(tab + 1), utf8, [&](char32_t c) {
      const char32_t character = rules::StandsFor(c);
      if (character < 0x80 && !rules::CannotHold(character)) {
        written.push_back(static_cast<char>(character));
      } else {
        rules::WriteHeld(character, utf8, written);
      }
    });
    expected.emplace(name, written);
  }
  const EntityList list =
      EntityList::FromText(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& [character, replacement] : expected) {
    const std::string* found = list.find(character);
    if (found == nullptr || *found != replacement) std::abort();
  }
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    const auto it = expected.find(rules::StandsFor(byte));
    if (list.has(byte) != (it != expected.end())) std::abort();
    if (it != expected.end() && list.replacement(byte) != it->second) std::abort();
  }
  return 0;
}
