#include "engine/stages.h"

namespace quillpress {

bool ItalicOpen = false;
bool BoldOpen = false;

// Pass-through until the emphasis stage lands.
void MarkEmphasis(std::string_view line, std::string& out) { out.append(line); }

std::string MarkEmphasis(std::string_view line) {
  std::string out;
  MarkEmphasis(line, out);
  return out;
}

}  // namespace quillpress
