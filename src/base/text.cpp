#include "base/text.h"

#include <cstring>

namespace quillpress {

std::size_t FindNoCase(std::string_view text, std::string_view pattern) {
  if (pattern.empty()) return 0;
  if (pattern.size() > text.size()) return std::string_view::npos;
  const char first = FoldAscii(pattern.front());
  const char firstUpper = (first >= 'a' && first <= 'z') ? char(first - 'a' + 'A') : first;
  const std::size_t last = text.size() - pattern.size();  // last possible start
  const char* data = text.data();
  constexpr std::size_t kNone = std::string_view::npos;

  // Short texts (most lines): a plain scan beats the set-up cost of memchr.
  if (text.size() < 256) {
    for (std::size_t i = 0; i <= last; ++i) {
      if (FoldAscii(data[i]) != first) continue;
      std::size_t k = 1;
      while (k < pattern.size() && FoldAscii(data[i + k]) == FoldAscii(pattern[k]))
        ++k;
      if (k == pattern.size()) return i;
    }
    return kNone;
  }

  // Next start candidates for each case of the first letter; each is searched for again only
  // once the scan has passed it, so the whole search stays one pass over the text.
  auto next = [&](char c, std::size_t from) -> std::size_t {
    if (from > last) return kNone;
    const void* hit = std::memchr(data + from, c, last - from + 1);
    return hit == nullptr ? kNone : static_cast<std::size_t>(static_cast<const char*>(hit) - data);
  };
  std::size_t nextLower = next(first, 0);
  std::size_t nextUpper = firstUpper == first ? kNone : next(firstUpper, 0);
  while (true) {
    const std::size_t i = nextLower < nextUpper ? nextLower : nextUpper;
    if (i == kNone) return kNone;
    std::size_t k = 1;
    while (k < pattern.size() && FoldAscii(data[i + k]) == FoldAscii(pattern[k]))
      ++k;
    if (k == pattern.size()) return i;
    if (i == nextLower) nextLower = next(first, i + 1);
    if (i == nextUpper) nextUpper = next(firstUpper, i + 1);
  }
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

std::string RemoveAll(std::string_view text, std::string_view pattern) {
  std::string result;
  result.reserve(text.size());
  if (pattern.empty()) return std::string(text);
  std::size_t from = 0;
  for (std::size_t at = text.find(pattern); at != std::string_view::npos;
       at = text.find(pattern, from)) {
    result.append(text.substr(from, at - from));
    from = at + pattern.size();
  }
  result.append(text.substr(from));
  return result;
}

}  // namespace quillpress
