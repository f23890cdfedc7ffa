#include <bit>
#include <cstdint>
#include <cstring>

#include "base/text.h"
#include "engine/byte_scan.h"
#include "engine/stages.h"
#include "engine/trigger_words.h"

namespace quillpress {

namespace {

// Where the link starts: the first exact-case "http" when the line holds "http" in any case,
// else the first exact-case "www." when it holds "www." in any case. A line whose "http" is only
// in another case gets no link, even when it has an exact-case "www.".
//
// One pass: the block test finds the places where "ttp" or "www" (any case) starts, which every
// such word holds, and only there are the words compared.
std::size_t LinkStart(std::string_view line) {
  constexpr std::size_t kNone = std::string_view::npos;
  const auto* const data = reinterpret_cast<const unsigned char*>(line.data());
  const std::size_t size = line.size();
  bool httpAnyCase = false;
  bool wwwDotAnyCase = false;
  std::size_t firstWwwDot = kNone;
  const auto at = [&](std::size_t k) -> char { return k < size ? FoldAscii(line[k]) : '\0'; };
  // Looks at a place where "ttp" or "www" starts; true once the answer is known.
  const auto look = [&](std::size_t k) {
    if (at(k) == 't' && k > 0 && at(k - 1) == 'h') {
      if (line.substr(k - 1, 4) == "http") return true;
      httpAnyCase = true;
    } else if (at(k) == 'w' && at(k + 3) == '.') {
      wwwDotAnyCase = true;
      if (firstWwwDot == kNone && line.substr(k, 4) == "www.") firstWwwDot = k;
    }
    return false;
  };
  std::size_t found = kNone;
  const auto scanBlock = [&](const unsigned char* block, std::size_t blockAt, std::size_t limit) {
    for (std::uint32_t mask = scan::TriggerMask(block, false); mask != 0; mask &= mask - 1) {
      const std::size_t k = blockAt + static_cast<std::size_t>(std::countr_zero(mask));
      if (k >= limit) break;
      if (look(k)) {
        found = k - 1;
        return true;
      }
    }
    return false;
  };
  constexpr std::size_t kSpan = scan::kBlock + scan::kTriggerAhead;
  std::size_t i = 0;
  for (; i + kSpan <= size; i += scan::kBlock) {
    if (scanBlock(data + i, i, size)) return found;
  }
  // The rest, padded with NULs, which match nothing.
  unsigned char padded[2 * scan::kBlock + scan::kTriggerAhead] = {};
  if (size > i) std::memcpy(padded, data + i, size - i);
  for (std::size_t b = 0; i + b < size; b += scan::kBlock) {
    if (scanBlock(padded + b, i + b, size)) return found;
  }
  if (httpAnyCase) return kNone;
  return wwwDotAnyCase ? firstWwwDot : kNone;
}

}  // namespace

void MakeLink(std::string_view line, std::string& out) {
  const std::size_t start = LinkStart(line);
  if (start == std::string_view::npos) {
    out.append(line);
    return;
  }
  // The address ends at the first space, closing parenthesis or closing square bracket, or at
  // the end of the line; the stop character stays outside the link.
  std::size_t end = line.find_first_of(" )]", start);
  if (end == std::string_view::npos) end = line.size();
  const std::string_view address = line.substr(start, end - start);
  // An address that already names its scheme is its own target; "https://" counts too, since
  // prefixing "http://" to it would make a link that leads nowhere.
  const bool hasScheme = address.starts_with("http://") || address.starts_with("https://");

  out.reserve(out.size() + line.size() + address.size() + 32);
  out.append(line.substr(0, start));
  out.append("<a href=\"");
  if (!hasScheme) out.append("http://");
  out.append(address);
  out.append("\">");
  out.append(address);
  out.append("</a>");
  out.append(line.substr(end));
}

std::string MakeLink(std::string_view line) {
  std::string out;
  MakeLink(line, out);
  return out;
}

}  // namespace quillpress
