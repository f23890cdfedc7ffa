#include "engine/stages.h"

namespace quillpress {

// Pass-through until the link detector lands.
void MakeLink(std::string_view line, std::string& out) { out.append(line); }

std::string MakeLink(std::string_view line) {
  std::string out;
  MakeLink(line, out);
  return out;
}

}  // namespace quillpress
