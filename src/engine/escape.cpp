#include "engine/stages.h"

namespace quillpress {

// Pass-through until the escaper lands.
void EscapeLine(std::string_view line, const EntityList* /*entities*/, std::string& out) {
  out.append(line);
}

std::string EscapeLine(std::string_view line, const EntityList* entities) {
  std::string out;
  EscapeLine(line, entities, out);
  return out;
}

}  // namespace quillpress
