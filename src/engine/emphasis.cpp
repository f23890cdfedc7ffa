#include <algorithm>

#include "engine/byte_scan.h"
#include "engine/stages.h"
#include "engine/trigger_words.h"

namespace quillpress {

// The open elements run on from line to line and from one conversion to the next for the whole
// life of the process; nothing resets them.
bool ItalicOpen = false;
bool BoldOpen = false;

namespace {

// Whether the block at `p` holds an underscore or an asterisk.
bool MayHoldMarker(const unsigned char* p) {
  unsigned char flags[scan::kBlock];
  for (std::size_t k = 0; k < scan::kBlock; ++k) {
    flags[k] = static_cast<unsigned char>((p[k] == '_') | (p[k] == '*'));
  }
  return scan::AnySet(flags);
}

}  // namespace

void MarkEmphasis(std::string_view line, std::string& out) {
  if (HoldsWebWord(line)) {
    out.append(line);
    return;
  }
  // Runs without markers are copied in one piece; blocks without a marker are passed over whole.
  const auto* const bytes = reinterpret_cast<const unsigned char*>(line.data());
  const char* const data = line.data();
  const std::size_t size = line.size();
  std::size_t runStart = 0;
  std::size_t i = 0;
  while (i < size) {
    if (i + scan::kBlock <= size && !MayHoldMarker(bytes + i)) {
      i += scan::kBlock;
      continue;
    }
    const std::size_t end = std::min(size, i + scan::kBlock);
    for (; i < end; ++i) {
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
