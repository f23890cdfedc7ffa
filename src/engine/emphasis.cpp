#include "engine/stages.h"
#include "engine/trigger_words.h"

namespace quillpress {

// The open elements run on from line to line and from one conversion to the next for the whole
// life of the process; nothing resets them.
bool ItalicOpen = false;
bool BoldOpen = false;

void MarkEmphasis(std::string_view line, std::string& out) {
  if (HoldsWebWord(line)) {
    out.append(line);
    return;
  }
  const char* const data = line.data();
  const std::size_t size = line.size();
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = data[i];
    if (c != '_' && c != '*') continue;
    out.append(data + runStart, i - runStart);
    if (c == '_') {
      out.append(ItalicOpen ? "</i>" : "<i>");
      ItalicOpen = !ItalicOpen;
    } else {
      out.append(BoldOpen ? "</strong>" : "<strong>");
      BoldOpen = !BoldOpen;
    }
    runStart = i + 1;
  }
  out.append(data + runStart, size - runStart);
}

std::string MarkEmphasis(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  MarkEmphasis(line, out);
  return out;
}

}  // namespace quillpress
