#include <cstring>

#include "engine/convert.h"
#include "engine/stages.h"

namespace quillpress {

// The list is rewritten in place. A paragraph grows at the place of its first line: each joined
// line is moved down behind one space written over (at least) one byte of the gap that separated
// it from the line before, so the text never grows, the write position never passes the bytes
// still to be read, and the layout of the list (lines in order, gaps between them) holds.
LineList JoinLines(LineList lines, int minLineLength) {
  std::vector<std::string_view>& views = lines.mutableLines();
  char* const buffer = lines.buffer();
  std::size_t kept = 0;          // lines emitted so far, stored at the front of `views`
  char* paragraph = nullptr;     // start of the open paragraph, null when none is open
  char* paragraphEnd = nullptr;  // one past its last byte
  for (std::size_t i = 0; i < views.size(); ++i) {
    const std::string_view line = views[i];
    const bool continues = ContinuesParagraph(
        line.size(), line.empty() ? -1 : static_cast<unsigned char>(line.back()), minLineLength);
    if (paragraph == nullptr) {
      if (continues) {
        paragraph = buffer + (line.data() - buffer);
        paragraphEnd = paragraph + line.size();
      } else {
        views[kept++] = line;
      }
      continue;
    }
    *paragraphEnd++ = ' ';
    if (!line.empty()) std::memmove(paragraphEnd, line.data(), line.size());
    paragraphEnd += line.size();
    if (!continues) {
      views[kept++] =
          std::string_view(paragraph, static_cast<std::size_t>(paragraphEnd - paragraph));
      paragraph = nullptr;
    }
  }
  if (paragraph != nullptr) {
    views[kept++] = std::string_view(paragraph, static_cast<std::size_t>(paragraphEnd - paragraph));
  }
  views.resize(kept);
  return lines;
}

LineList JoinLines(LineList lines) {
  return JoinLines(std::move(lines), CurrentOptions().minLineLength());
}

}  // namespace quillpress
