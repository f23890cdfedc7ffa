/*
 * Escapes one line through Rewrite without any emphasis state, either appending to the caller's
 * string or returning a new one.
 */
#include "engine/stages.h"
#include "engine/trigger_words.h"

namespace quillpress {

void EscapeLine(std::string_view line, const EntityList* entities, std::string& out) {
  if (entities == nullptr) {
    Rewrite(line, RewriteTable::EscapeOnly(), nullptr, out);
  } else {
    // With a list, the table is built anew on each call, so every line pays for it.
    Rewrite(line, RewriteTable(entities, true, false), nullptr, out);
  }
}

std::string EscapeLine(std::string_view line, const EntityList* entities) {
  std::string out;
  out.reserve(line.size());
  EscapeLine(line, entities, out);
  return out;
}

}  // namespace quillpress
