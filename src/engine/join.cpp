#include <cstring>

#include "engine/stages.h"
#include "settings/keys.h"
#include "settings/settings_store.h"

namespace quillpress {

namespace {

// A line ends a sentence when its very last byte is one of the five terminators.
bool EndsWithTerminator(std::string_view line) {
  if (line.empty()) return false;
  switch (line.back()) {
    case '"':
    case '\'':
    case '.':
    case '!':
    case '?':
      return true;
    default:
      return false;
  }
}

}  // namespace

// The list is rewritten in place. A paragraph grows at the place of its first line: each joined
// line is moved down behind one space written over (at least) one byte of the gap that separated
// it from the line before, so the text never grows, the write position never passes the bytes
// still to be read, and the layout of the list (lines in order, gaps between them) holds.
LineList JoinLines(LineList lines, int minLineLength) {
  // Lengths are never negative, so every line is long under a minimum of zero or less.
  const auto isLong = [minLineLength](std::string_view line) {
    return minLineLength <= 0 || line.size() >= static_cast<std::size_t>(minLineLength);
  };
  std::vector<std::string_view>& views = lines.mutableLines();
  char* const buffer = lines.buffer();
  std::size_t kept = 0;          // lines emitted so far, stored at the front of `views`
  char* paragraph = nullptr;     // start of the open paragraph, null when none is open
  char* paragraphEnd = nullptr;  // one past its last byte
  for (std::size_t i = 0; i < views.size(); ++i) {
    const std::string_view line = views[i];
    const bool continues = isLong(line) && !EndsWithTerminator(line);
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
  const int minLineLength = Settings ? Settings->ReadInteger(keys::kMain, keys::kMinLineLength,
                                                             keys::kMinLineLengthDefault)
                                     : keys::kMinLineLengthDefault;
  return JoinLines(std::move(lines), minLineLength);
}

}  // namespace quillpress
