#include "engine/link.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "base/text.h"
#include "engine/byte_scan.h"
#include "engine/line_rules.h"
#include "engine/paragraph.h"
#include "engine/stages.h"

namespace quillpress {

namespace {

// Four bytes as one word, in the machine's order.
std::uint32_t Four(const char* p) {
  std::uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}

// Whether the four bytes `word` spell `spelled` with the letters in any case: setting 0x20 folds
// an ASCII capital onto its small letter, and no other byte onto a small letter (`letters` has
// 0x20 at the letters of `spelled`, which are small).
bool IsWordAnyCase(std::uint32_t word, const char* spelled, const char* letters) {
  return (word | Four(letters)) == Four(spelled);
}

std::uint64_t OffsetOf(std::uint64_t sourceOffset, std::size_t i) {
  return sourceOffset == LinkFinder::kNoOffset ? sourceOffset : sourceOffset + i;
}

// Where the address that goes on at `from` in `piece` stops: the first of rules::kAddressStops,
// or npos. Sixteen bytes at a time where the piece has them.
std::size_t AddressStop(std::string_view piece, std::size_t from) {
  using namespace blocks;
  const auto* const data = reinterpret_cast<const unsigned char*>(piece.data());
  std::size_t k = from;
  // One comparison for each stop, unrolled.
  const auto stopsIn = [&]<std::size_t... S>(Block v, std::index_sequence<S...>) {
    Block hits = Equal(v, static_cast<unsigned char>(rules::kAddressStops[0]));
    ((hits = Or(hits, Equal(v, static_cast<unsigned char>(rules::kAddressStops[S + 1])))), ...);
    return Bits(hits);
  };
  for (; k + kBlock <= piece.size(); k += kBlock) {
    const std::uint32_t stops =
        stopsIn(Load(data + k), std::make_index_sequence<rules::kAddressStops.size() - 1>{});
    if (stops != 0) return k + static_cast<std::size_t>(std::countr_zero(stops));
  }
  for (; k < piece.size(); ++k) {
    if (rules::EndsAddress(static_cast<unsigned char>(piece[k]))) return k;
  }
  return std::string_view::npos;
}

// The link of the line, with no "http" or "www" before `wordsFrom`.
LinkFinder::Link FindLink(std::string_view line, std::size_t wordsFrom) {
  if (line.substr(wordsFrom, rules::kLinkHttp.size()) == rules::kLinkHttp) {
    // The first "http" of any case is exact: the link starts there, whatever follows.
    LinkFinder::Link link;
    link.start = wordsFrom;
    const std::size_t stop = AddressStop(line, wordsFrom + 1);
    if (stop != std::string_view::npos) link.end = stop;
    const std::string_view address = line.substr(wordsFrom);
    link.hasScheme = address.starts_with("http://") || address.starts_with("https://");
    return link;
  }
  LinkFinder finder;
  if (line.substr(wordsFrom, 4) == rules::kLinkHttp) {
    finder.skipToHttp(wordsFrom);
  } else {
    finder.skip(wordsFrom);
  }
  finder.feed(std::string_view(line.data() + wordsFrom, line.size() - wordsFrom));
  return finder.finish();
}

}  // namespace

void LinkFinder::note(const char* word, std::uint64_t at, std::uint64_t sourceOffset) {
  const std::uint32_t four = Four(word);
  if (IsWordAnyCase(four, "http", "\x20\x20\x20\x20")) {
    http_.anyCase = true;
    if (http_.link.start == kNone && four == Four(rules::kLinkHttp.data())) {
      http_.link.start = at;
      http_.link.sourceOffset = sourceOffset;
    }
  } else if (IsWordAnyCase(four, "www.", "\x20\x20\x20\0")) {
    www_.anyCase = true;
    if (www_.link.start == kNone && four == Four(rules::kLinkWww.data())) {
      www_.link.start = at;
      www_.link.sourceOffset = sourceOffset;
    }
  }
}

bool LinkFinder::noteWords(std::string_view piece, std::uint64_t pieceAt,
                           std::uint64_t sourceOffset) {
  // Where the block test shows "tp" or "ww" (any case), "http" may start two bytes before and
  // "www." there.
  const auto* const data = reinterpret_cast<const unsigned char*>(piece.data());
  const std::size_t size = piece.size();
  const auto inBlock = [&](const unsigned char* block, std::size_t blockAt) {
    for (std::uint32_t mask = blocks::Bits(scan::WebPairBlock(block)); mask != 0;
         mask &= mask - 1) {
      const std::size_t k = blockAt + static_cast<std::size_t>(std::countr_zero(mask));
      if (k >= size) return false;
      const std::size_t at = FoldAscii(piece[k]) == rules::kHttpPair[0] && k >= rules::kHttpPairAt
                                 ? k - rules::kHttpPairAt
                                 : k;
      if (at + 4 > size) continue;
      note(piece.data() + at, pieceAt + at, OffsetOf(sourceOffset, at));
      if (settled()) return true;
    }
    return false;
  };
  constexpr std::size_t kSpan = scan::kBlock + scan::kPairAhead;
  std::size_t i = 0;
  for (; i + kSpan <= size; i += scan::kBlock) {
    if (inBlock(data + i, i)) return true;
  }
  if (i == size) return false;
  // The rest, padded with NULs, which match nothing.
  unsigned char padded[2 * scan::kBlock] = {};
  std::memcpy(padded, data + i, size - i);
  for (std::size_t b = 0; i + b < size; b += scan::kBlock) {
    if (inBlock(padded + b, i + b)) return true;
  }
  return false;
}

void LinkFinder::follow(Candidate& candidate, std::string_view piece, std::uint64_t pieceAt) {
  const std::uint64_t start = candidate.link.start;
  const std::uint64_t pieceEnd = pieceAt + piece.size();
  if (start == kNone || start >= pieceEnd) return;
  constexpr std::size_t kHead = sizeof candidate.head;
  if (candidate.headSize < kHead) {
    const std::uint64_t headAt = start + candidate.headSize;
    if (candidate.headSize == 0 && headAt >= pieceAt && pieceEnd - headAt >= kHead) {
      // The usual case: the whole head in the piece that the address starts in.
      std::memcpy(candidate.head, piece.data() + (headAt - pieceAt), kHead);
      candidate.headSize = kHead;
    } else {
      for (std::uint64_t k = std::max(headAt, pieceAt); k < pieceEnd && candidate.headSize < kHead;
           ++k) {
        candidate.head[candidate.headSize++] = piece[static_cast<std::size_t>(k - pieceAt)];
      }
    }
  }
  if (candidate.link.end != kNone) return;
  const std::uint64_t from = std::max(start + 1, pieceAt);
  if (from >= pieceEnd) return;
  const std::size_t stop = AddressStop(piece, static_cast<std::size_t>(from - pieceAt));
  if (stop != std::string_view::npos) candidate.link.end = pieceAt + stop;
}

void LinkFinder::feed(std::string_view piece, std::uint64_t sourceOffset) {
  const std::uint64_t pieceAt = position_;
  position_ += piece.size();
  // Once an exact "http" is seen the link starts there, whatever the rest of the line holds:
  // what is left to find is its address's head and end.
  if (!settled()) {
    if (tailSize_ > 0 && !piece.empty()) noteJoint(piece, pieceAt);
    if (!settled() && !noteWords(piece, pieceAt, sourceOffset)) keepTail(piece, sourceOffset);
  }
  follow(http_, piece, pieceAt);
  // Once the line holds "http" in any case, the "www." candidate is never chosen.
  if (!http_.anyCase) follow(www_, piece, pieceAt);
}

void LinkFinder::noteJoint(std::string_view piece, std::uint64_t pieceAt) {
  char joint[kTail + 3];
  std::memcpy(joint, tail_, tailSize_);
  const std::size_t take = std::min<std::size_t>(3, piece.size());
  std::memcpy(joint + tailSize_, piece.data(), take);
  for (std::size_t s = 0; s < tailSize_ && s + 4 <= tailSize_ + take; ++s)
    note(joint + s, pieceAt - tailSize_ + s, tailOffsets_[s]);
  // A word found here starts in the tail: the tail's bytes are its first.
  const std::string_view tail(tail_, tailSize_);
  follow(http_, tail, pieceAt - tailSize_);
  if (!http_.anyCase) follow(www_, tail, pieceAt - tailSize_);
}

void LinkFinder::keepTail(std::string_view piece, std::uint64_t sourceOffset) {
  const std::size_t size = piece.size();
  if (size >= kTail) {
    std::memcpy(tail_, piece.data() + size - kTail, kTail);
    for (std::size_t k = 0; k < kTail; ++k)
      tailOffsets_[k] = OffsetOf(sourceOffset, size - kTail + k);
    tailSize_ = kTail;
    return;
  }
  // A piece shorter than the tail: the tail's last bytes before it.
  const std::size_t drop = tailSize_ + size - std::min(kTail, tailSize_ + size);
  std::memmove(tail_, tail_ + drop, tailSize_ - drop);
  std::copy(tailOffsets_ + drop, tailOffsets_ + tailSize_, tailOffsets_);
  tailSize_ -= drop;
  for (std::size_t k = 0; k < size; ++k) {
    tail_[tailSize_] = piece[k];
    tailOffsets_[tailSize_] = OffsetOf(sourceOffset, k);
    ++tailSize_;
  }
}

LinkFinder::Link LinkFinder::finish() const {
  const Candidate* chosen = http_.anyCase ? &http_ : www_.anyCase ? &www_ : nullptr;
  if (chosen == nullptr || chosen->link.start == kNone) return {};
  Link link = chosen->link;
  const std::string_view head(chosen->head, chosen->headSize);
  link.hasScheme = head.starts_with("http://") || head.starts_with("https://");
  return link;
}

bool AppendEscapedLink(std::string_view line, const LineStages& stages, OutputBuffer& out,
                       std::size_t wordsFrom, bool readAhead, std::size_t escapedUpTo) {
  const RewriteTable& text = stages.escapeOnly();
  // Every piece is followed by the rest of the line, and the line by what readAhead allows. The
  // text around the address stops at a tag (no address holds a "<").
  bool tagged = false;
  const auto write = [&](std::string_view piece, const RewriteTable& table) {
    if (piece.empty() || tagged) return;
    tagged = Rewrite(piece, table, nullptr, out, false, readAhead, &table == &text).trigger;
  };
  const LinkFinder::Link link = stages.links() ? FindLink(line, wordsFrom) : LinkFinder::Link{};
  const auto start = static_cast<std::size_t>(link.start);
  const std::size_t end = link.end == LinkFinder::kNone ? line.size() : link.end;
  // An address longer than the longest makes no link.
  if (link.start == LinkFinder::kNone || end - start > rules::kLongestAddress) {
    write(line.substr(escapedUpTo), text);
    return !tagged;
  }
  const std::string_view address = line.substr(start, end - start);
  write(line.substr(escapedUpTo, start - escapedUpTo), text);
  out.appendLiteral("<a href=\"");
  if (!link.hasScheme) out.appendLiteral("http://");
  // The usual address has nothing to escape: copied twice as it is.
  if (!stages.address().mayChange(reinterpret_cast<const unsigned char*>(address.data()),
                                  address.size())) {
    out.append(address);
    out.appendLiteral("\">");
    out.append(address);
  } else {
    // Escaped once, and what that wrote copied.
    const std::size_t at = out.size();
    write(address, stages.address());
    const std::size_t size = out.size() - at;
    out.appendLiteral("\">");
    char* const to = out.room(size);
    std::memcpy(to, out.view().data() + at, size);
    out.advance(size);
  }
  out.appendLiteral("</a>");
  write(line.substr(end), text);
  return !tagged;
}

void AppendLink(std::string_view line, OutputBuffer& out, std::size_t wordsFrom) {
  const LinkFinder::Link link = FindLink(line, wordsFrom);
  const auto start = static_cast<std::size_t>(link.start);
  const std::size_t end = link.end == LinkFinder::kNone ? line.size() : link.end;
  // An address longer than the longest makes no link.
  if (link.start == LinkFinder::kNone || end - start > rules::kLongestAddress) {
    out.append(line);
    return;
  }
  const std::size_t size = end - start;
  const char* const bytes = line.data();
  // Room made once for the line, its address a second time and the markup around it.
  constexpr std::string_view kOpen = "<a href=\"http://";
  constexpr std::size_t kScheme = 7;  // "http://", left out when the address has a scheme
  char* const from = out.room(line.size() + size + kOpen.size() + 6);
  char* to = from;
  OutputBuffer::CopyShort(to, bytes, start);
  to += start;
  std::memcpy(to, kOpen.data(), kOpen.size());
  to += link.hasScheme ? kOpen.size() - kScheme : kOpen.size();
  OutputBuffer::CopyShort(to, bytes + start, size);
  to += size;
  std::memcpy(to, "\">", 2);
  to += 2;
  OutputBuffer::CopyShort(to, bytes + start, size);
  to += size;
  std::memcpy(to, "</a>", 4);
  to += 4;
  OutputBuffer::CopyShort(to, bytes + end, line.size() - end);
  out.advance(static_cast<std::size_t>(to - from) + line.size() - end);
}

void MakeLink(std::string_view line, std::string& out) {
  OutputBuffer buffer;
  AppendLink(line, buffer);
  out.append(buffer.view());
}

std::string MakeLink(std::string_view line) {
  std::string out;
  MakeLink(line, out);
  return out;
}

}  // namespace quillpress
