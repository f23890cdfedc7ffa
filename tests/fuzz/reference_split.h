#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillpress::testing {

// The rule of line breaks (base/line_reader.h) read byte by byte, kept apart from the reader's
// step (breaks::Length) as the reference the reader is checked against: CR LF, a lone CR and a
// lone LF each end a line; a break at the very end adds no empty line.
inline std::vector<std::string> SplitByteByByte(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(line);
      line.clear();
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line.push_back(text[i]);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace quillpress::testing
